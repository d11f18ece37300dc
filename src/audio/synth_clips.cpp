/*
 * Synthesizes the game's effects and its music as sample clips. A maker adds notes and pitch
 * sweeps to a floating-point Mix, where levels may pass full scale, and Finish then levels the
 * result and converts it to 16-bit samples. The music first writes a score, then renders each
 * distinct note and mixes it wherever it occurs in a looping buffer. Make finds the maker by name
 * and runs it anew on each call. The only variation comes from a generator with a fixed seed, so
 * repeated calls follow the same sequence.
 */
#include "audio/synth_clips.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <tuple>

namespace game {
namespace {

constexpr double kRate = engine::AudioClip::kSampleRate;
constexpr double kTau = 6.283185307179586;

// Note 69 is 440 Hz and twelve notes make an octave, so note 81 gives 880 Hz.
double MidiToHz(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// One sine component of a tone: its frequency as a multiple of the note's, its relative level, and
// an exponential decay rate. A decay of 3 leaves about 5% of the level after one second.
struct Partial {
    double ratio;
    double amp;
    double decay;  // per second
};

// How a note rises and dies away.
struct Envelope {
    // Length of the linear rise from silence, in seconds.
    double attack = 0.004;
    double release = 0.05;  // linear fade at the end of the note
};

// A stereo float buffer. With wrap set, notes running past the end continue at the start, which
// makes a seamless loop.
struct Mix {
    std::vector<float> left, right;
    bool wrap = false;

    // Both sides start silent. Lengths are cut to whole samples: 0.16 s gives 7056.
    explicit Mix(double seconds, bool wrapAround = false)
        : left(size_t(seconds * kRate)), right(size_t(seconds * kRate)), wrap(wrapAround) {}

    size_t Length() const { return left.size(); }

    void Add(size_t index, double value, const double (&gains)[2]) {
        if (index >= Length()) {
            if (!wrap)
                return;
            // The modulo also handles an index several lengths past the end.
            index %= Length();
        }
        left[index] += float(value * gains[0]);
        right[index] += float(value * gains[1]);
    }
};

// Equal-power pan, pan in -1..1; the centre keeps both sides at full level.
void PanGains(double pan, double (&gains)[2]) {
    // Maps pan -1, 0 and 1 to angles of 0, 45 and 90 degrees. At the centre cosine times the root
    // of two is 1; at either extreme one side gets about 1.41 and the other nothing, so the
    // squares still sum to 2.
    const double angle = (pan + 1.0) * kTau / 8.0;
    gains[0] = std::cos(angle) * std::sqrt(2.0);
    gains[1] = std::sin(angle) * std::sqrt(2.0);
}

// A note made of partials, each a rotating phasor so long tracks stay cheap to make.
void AddNote(Mix& mix, double start, double freq, double duration, double amp,
             const std::vector<Partial>& partials, Envelope env, double pan = 0.0) {
    const size_t first = size_t(start * kRate);
    const size_t count = size_t(duration * kRate);
    double gains[2];
    PanGains(pan, gains);
    for (const Partial& p : partials) {
        // The angle the phasor turns in one sample; from half a turn upwards the partial would
        // alias to a wrong, lower pitch.
        const double w = kTau * freq * p.ratio / kRate;
        if (w >= kTau / 2)
            continue;  // above Nyquist
        const double cw = std::cos(w), sw = std::sin(w);
        // Multiplying by this factor once a sample gives the exponential decay without calling exp
        // in the inner loop.
        const double fall = std::exp(-p.decay / kRate);
        // The output is the imaginary part, which starts at zero, so the note begins as a sine
        // without a click.
        double re = 1.0, im = 0.0, level = amp * p.amp;
        // At least one sample, so an attack or release of zero does not divide by zero.
        const double attackSamples = std::max(1.0, env.attack * kRate);
        const double releaseSamples = std::max(1.0, env.release * kRate);
        for (size_t i = 0; i < count; ++i) {
            double shape = double(i) < attackSamples ? double(i) / attackSamples : 1.0;
            // Runs from count down to 1, so the fade ends one small step above silence.
            const double left = double(count - i);
            if (left < releaseSamples)
                shape *= left / releaseSamples;
            mix.Add(first + i, im * level * shape, gains);
            // The new real part is held aside because the imaginary part still needs the old one.
            const double nre = re * cw - im * sw;
            im = re * sw + im * cw;
            re = nre;
            level *= fall;
        }
    }
}

// One note at unit level, mono, for the music: its notes repeat, so each is made once.
std::vector<float> RenderNote(double freq, double duration, const std::vector<Partial>& partials,
                              Envelope env) {
    // The buffer has the note's own length, so nothing is cut off.
    Mix mono(duration);
    AddNote(mono, 0, freq, duration, 1.0, partials, env, 0.0);
    // The centre pan gives each side the full level; keep one side.
    return std::move(mono.left);
}

// Adds a rendered note at the given level and pan. It wraps at the end of the mix whatever the
// wrap flag says, and the mix must hold at least one sample because the start is taken modulo its
// length.
void MixNote(Mix& mix, double start, const std::vector<float>& note, double amp, double pan) {
    double gains[2];
    PanGains(pan, gains);
    // Dividing by the root of two gives about 0.71 of amp on each side at the centre and the full
    // amp on one side at an extreme, unlike AddNote, whose centre is full level.
    const float gl = float(amp * gains[0] / std::sqrt(2.0));
    const float gr = float(amp * gains[1] / std::sqrt(2.0));
    size_t index = size_t(start * kRate) % mix.Length();
    for (float s : note) {
        mix.left[index] += s * gl;
        mix.right[index] += s * gr;
        if (++index == mix.Length())
            index = 0;
    }
}

// A tone whose pitch glides exponentially from one frequency to another.
void AddSweep(Mix& mix, double start, double from, double to, double duration, double amp,
              const std::vector<Partial>& partials, Envelope env) {
    const size_t first = size_t(start * kRate);
    const size_t count = size_t(duration * kRate);
    double gains[2];
    PanGains(0.0, gains);
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / kRate;
        // Equal times give equal pitch ratios: halfway from 560 to 240 Hz the tone is at about 367
        // Hz, the geometric mean, not 400. Both frequencies must be above zero.
        const double freq = from * std::pow(to / from, t / duration);
        // The phase is accumulated rather than computed as frequency times time, which would bend
        // the pitch away from the intended glide.
        phase += kTau * freq / kRate;
        double shape = t < env.attack ? t / env.attack : 1.0;
        if (duration - t < env.release)
            shape *= (duration - t) / env.release;
        double value = 0;
        for (const Partial& p : partials) {
            // Tested on each sample because a rising sweep can carry a partial past the limit
            // partway through.
            if (freq * p.ratio >= kRate / 2)
                continue;
            value += p.amp * std::exp(-p.decay * t) * std::sin(phase * p.ratio);
        }
        mix.Add(first + i, amp * shape * value, gains);
    }
}

const std::vector<Partial> kPluck = {{1, 1.0, 3.0}, {2, 0.45, 5.5}, {3, 0.2, 9.0}, {4, 0.08, 14}};
// The upper ratios are not whole numbers, which gives the metallic colour of a struck bell.
const std::vector<Partial> kBell = {{1, 1.0, 1.6}, {2.76, 0.28, 3.5}, {5.4, 0.1, 7.0}};
// With no decay these partials hold their level until the envelope's release.
const std::vector<Partial> kSoft = {{1, 1.0, 0.0}, {2, 0.18, 0.0}};
const std::vector<Partial> kBass = {{1, 1.0, 1.8}, {2, 0.3, 3.0}};

// Scales the mix so its loudest window has the given RMS, never letting a sample pass the
// ceiling, and turns it into 16-bit samples.
std::shared_ptr<engine::AudioClip> Finish(std::string name, const Mix& mix, double loudness) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = std::move(name);
    // 0.05 s is 2205 samples.
    const size_t window = size_t(SynthClips::kLoudnessWindow * kRate);
    double loudest = 0, peak = 0, sum = 0;
    for (size_t i = 0; i < mix.Length(); ++i) {
        const double l = mix.left[i], r = mix.right[i];
        // A running sum of the mean power of both sides: each new sample is added and the one
        // leaving the window subtracted, so one pass covers every window position.
        sum += (l * l + r * r) / 2;
        peak = std::max({peak, std::abs(l), std::abs(r)});
        if (i >= window) {
            const double ol = mix.left[i - window], orr = mix.right[i - window];
            sum -= (ol * ol + orr * orr) / 2;
        }
        // Only full windows count, so a mix shorter than one window would finish silent.
        if (i + 1 >= window)
            loudest = std::max(loudest, sum / double(window));
    }
    // Repeated subtraction can leave a tiny negative sum, which must not reach the square root.
    loudest = std::sqrt(std::max(loudest, 0.0));
    // A silent mix keeps a gain of zero. Otherwise, with a loudest RMS of 0.4 and a target of 0.2
    // the gain is 0.5; if the peak is 2.0 that would reach 1.0, so the ceiling lowers the gain to
    // 0.445 and the clip ends quieter than its target.
    double gain = loudest > 0 ? loudness / loudest : 0.0;
    if (peak * gain > SynthClips::kPeakCeiling)
        gain = SynthClips::kPeakCeiling / peak;
    clip->samples.resize(mix.Length() * 2);
    for (size_t i = 0; i < mix.Length(); ++i) {
        // Left and right alternate. The ceiling keeps values near 29163 at most, well inside the
        // 16-bit range.
        clip->samples[2 * i] = int16_t(std::lround(mix.left[i] * gain * 32767.0));
        clip->samples[2 * i + 1] = int16_t(std::lround(mix.right[i] * gain * 32767.0));
    }
    return clip;
}

std::shared_ptr<engine::AudioClip> MakePop() {
    Mix mix(0.16);
    AddSweep(mix, 0, 560, 240, 0.15, 1.0, {{1, 1.0, 30}, {2, 0.25, 45}}, {0.002, 0.03});
    return Finish("pop", mix, SynthClips::kEffectLoudness);
}

std::shared_ptr<engine::AudioClip> MakeButton1() {
    Mix mix(0.14);
    AddNote(mix, 0, MidiToHz(84), 0.13, 1.0, {{1, 1.0, 32}, {2, 0.3, 45}, {3, 0.1, 60}},
            {0.002, 0.03});
    return Finish("button1", mix, SynthClips::kEffectLoudness);
}

std::shared_ptr<engine::AudioClip> MakeButton2() {
    Mix mix(0.24);
    const std::vector<Partial> voice = {{1, 1.0, 26}, {2, 0.25, 40}};
    AddNote(mix, 0, MidiToHz(79), 0.12, 1.0, voice, {0.002, 0.03});
    // Enters while the first note is still sounding and ends at 0.23 s, just inside the buffer.
    AddNote(mix, 0.06, MidiToHz(74), 0.17, 1.0, voice, {0.002, 0.04});
    return Finish("button2", mix, SynthClips::kEffectLoudness);
}

std::shared_ptr<engine::AudioClip> MakeWin() {
    Mix mix(1.5);
    // A rising major arpeggio. Each note lasts until 1.5 s, so the notes pile up into a chord.
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        const double start = 0.11 * i;
        AddNote(mix, start, MidiToHz(notes[i]), 1.5 - start, i == 3 ? 1.0 : 0.7, kBell,
                {0.003, 0.2});
    }
    // A soft chord under the last note.
    for (int note : {60, 64, 67}) {
        // Starts with the fourth note, at 3 * 0.11 s, and ends with the buffer.
        AddNote(mix, 0.33, MidiToHz(note), 1.17, 0.25, kPluck, {0.01, 0.25});
    }
    return Finish("win", mix, SynthClips::kEffectLoudness);
}

std::shared_ptr<engine::AudioClip> MakeLose() {
    Mix mix(1.3);
    // A falling minor figure, the counterpart of the win sound, with all notes held to the end.
    const int notes[] = {67, 63, 60, 55};
    const std::vector<Partial> voice = {{1, 1.0, 3.5}, {2, 0.15, 6}, {3, 0.05, 9}};
    for (int i = 0; i < 4; ++i) {
        const double start = 0.17 * i;
        AddNote(mix, start, MidiToHz(notes[i]), 1.3 - start, i == 3 ? 1.0 : 0.8, voice,
                {0.01, 0.25});
    }
    return Finish("lose", mix, SynthClips::kEffectLoudness);
}

std::shared_ptr<engine::AudioClip> MakeCombo() {
    Mix mix(0.4);
    const std::vector<Partial> voice = {{1, 1.0, 12}, {2, 0.35, 18}, {3, 0.12, 26}};
    AddNote(mix, 0, MidiToHz(88), 0.25, 0.8, voice, {0.002, 0.05});
    AddNote(mix, 0.07, MidiToHz(95), 0.33, 1.0, voice, {0.002, 0.08});
    return Finish("combo", mix, SynthClips::kEffectLoudness);
}

std::shared_ptr<engine::AudioClip> MakeBoost() {
    Mix mix(0.6);
    AddSweep(mix, 0, 300, 1200, 0.32, 0.8, {{1, 1.0, 2}, {2, 0.3, 3}, {3, 0.12, 4}}, {0.02, 0.06});
    // Begins 0.04 s before the sweep ends, so the two overlap without a gap.
    AddNote(mix, 0.28, MidiToHz(91), 0.32, 0.6, kBell, {0.003, 0.1});
    return Finish("boost", mix, SynthClips::kEffectLoudness);
}

std::shared_ptr<engine::AudioClip> MakeCountdown() {
    Mix mix(0.26);
    AddNote(mix, 0, MidiToHz(81), 0.25, 1.0, {{1, 1.0, 12}, {2, 0.2, 20}, {3, 0.06, 30}},
            {0.003, 0.05});
    return Finish("countdown", mix, SynthClips::kEffectLoudness);
}

// A small fixed-seed generator for the players' touch: note-to-note loudness varies a little.
class Touch {
public:
    // Returns a value from 0 up to but not including 1, made from the top 24 bits of the state,
    // since the low bits of such a generator repeat quickly. The unsigned multiplication wraps by
    // design.
    double Next() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return double(state_ >> 40) / double(1ull << 24);
    }

private:
    uint64_t state_ = 0x7a11e7u;
};

}  // namespace

// Leaves out "music", which Make also accepts. A name added here needs an entry in Makers too, or
// Make returns null for it.
const std::vector<std::string>& SynthClips::EffectNames() {
    static const std::vector<std::string> names = {"pop",  "button1", "button2", "win",
                                                   "lose", "combo",   "boost",   "countdown"};
    return names;
}

namespace {

using Maker = std::shared_ptr<engine::AudioClip> (*)();

// Built on first use, so it does not depend on the order in which globals are initialized.
const std::map<std::string, Maker>& Makers() {
    static const std::map<std::string, Maker> makers = {
        {"pop", MakePop},     {"button1", MakeButton1},     {"button2", MakeButton2},
        {"win", MakeWin},     {"lose", MakeLose},           {"combo", MakeCombo},
        {"boost", MakeBoost}, {"countdown", MakeCountdown}, {"music", SynthClips::MakeMusic}};
    return makers;
}

}  // namespace

std::shared_ptr<engine::AudioClip> SynthClips::Make(const std::string& name) {
    auto it = Makers().find(name);
    return it == Makers().end() ? nullptr : it->second();
}

bool SynthClips::Has(const std::string& name) {
    return Makers().count(name) != 0;
}

std::shared_ptr<engine::AudioClip> SynthClips::MakeMusic() {
    constexpr double kBeat = 0.75;  // 80 beats a minute
    // A bar lasts 3 s, so sixteen bars make 48 s.
    constexpr double kBar = 4 * kBeat;
    // Sixteen bars that end on the dominant, so the loop falls back home.
    const std::vector<std::vector<int>> chords = {
        {48, 52, 55, 59}, {45, 48, 52, 55}, {41, 45, 48, 52}, {43, 47, 50, 52},
        {48, 52, 55, 59}, {40, 43, 47, 50}, {41, 45, 48, 52}, {43, 47, 50, 53},
        {45, 48, 52, 55}, {41, 45, 48, 52}, {48, 52, 55, 59}, {43, 47, 50, 52},
        {41, 45, 48, 52}, {40, 43, 47, 50}, {38, 41, 45, 48}, {43, 47, 50, 53}};
    // Each row gives the order in which eight half-beat steps pick the chord's four notes; the
    // rows alternate every four bars.
    const int patterns[2][8] = {{0, 1, 2, 3, 2, 1, 2, 3}, {0, 2, 1, 3, 0, 3, 2, 1}};
    Touch touch;
    enum Voice { kBassVoice, kPadVoice, kPluckVoice, kBellVoice };
    using Key = std::tuple<int, int, int>;
    struct Played {
        // Voice, note and length in milliseconds, which settle the rendered samples. Level and pan
        // stay out because they are applied while mixing, so notes differing only in those share
        // one rendering.
        Key key;
        double start, duration, amp, pan;
    };
    // The score first, so each note's picture of samples is kept only until its last use.
    std::vector<Played> score;
    auto play = [&](Voice voice, int note, double start, double duration, double amp, double pan) {
        score.push_back({{int(voice), note, int(duration * 1000)}, start, duration, amp, pan});
    };
    for (size_t bar = 0; bar < chords.size(); ++bar) {
        const std::vector<int>& chord = chords[bar];
        const double t0 = kBar * double(bar);
        const bool secondHalf = bar >= 8;

        play(kBassVoice, chord[0] - 12, t0, 1.45, 0.55, -0.05);
        // Halfway through the bar the bass repeats its note in even bars and moves up a fifth,
        // seven semitones, in odd ones.
        play(kBassVoice, chord[0] - 12 + (bar % 2 ? 7 : 0), t0 + 2 * kBeat, 1.2, 0.35, -0.05);

        // Each pad lasts half a second past its bar, so its release overlaps the next pad's slow
        // attack; the last bar's tail wraps onto the first.
        for (int note : chord)
            play(kPadVoice, note + 12, t0, kBar + 0.5, 0.045, 0.0);

        const int(&pattern)[8] = patterns[(bar / 4) % 2];
        for (int step = 0; step < 8; ++step) {
            // The second half leaves a few steps out so the texture breathes.
            if (secondHalf && (step == 3 || step == 7) && bar % 2 == 1)
                continue;
            // Two octaves above the chord note, and a third octave for the last two steps of every
            // fourth bar. In bar 3, step 6 picks 50 and plays 50 + 24 + 12 = 86.
            const int note =
                chord[size_t(pattern[step])] + 24 + (step >= 6 && bar % 4 == 3 ? 12 : 0);
            // The touch varies the level between 0.85 and 1.15 times, and off-beat steps are a
            // fifth softer. Each draw advances the generator, so adding or removing a note changes
            // the levels of those after it.
            const double velocity = 0.16 * (0.85 + 0.3 * touch.Next()) * (step % 2 ? 0.8 : 1.0);
            play(kPluckVoice, note, t0 + step * kBeat / 2, 1.1, velocity, step % 2 ? 0.3 : -0.3);
        }

        if (secondHalf || bar % 2 == 0) {
            // The index runs 0, 3, 2, 1 over successive bars. Bar 9 takes its fourth note, 52, and
            // plays 88 one beat late.
            const int top = chord[size_t((bar * 3) % 4)] + 36;
            play(kBellVoice, top, t0 + (bar % 2 ? kBeat : 0), 2.6,
                 0.07 * (0.9 + 0.2 * touch.Next()), 0.15);
        }
    }
    // Later entries overwrite earlier ones, leaving the index of each key's final note.
    std::map<Key, size_t> lastUse;
    for (size_t i = 0; i < score.size(); ++i)
        lastUse[score[i].key] = i;
    Mix mix(kBar * double(chords.size()), true);
    std::map<Key, std::vector<float>> made;
    for (size_t i = 0; i < score.size(); ++i) {
        const Played& p = score[i];
        auto it = made.find(p.key);
        if (it == made.end()) {
            // Both tables are indexed by Voice and must keep the order of its enumerators.
            static const std::vector<Partial>* partials[] = {&kBass, &kSoft, &kPluck, &kBell};
            static const Envelope envelopes[] = {
                {0.01, 0.2}, {0.9, 0.9}, {0.004, 0.3}, {0.003, 0.5}};
            const int voice = std::get<0>(p.key);
            it = made.emplace(p.key, RenderNote(MidiToHz(std::get<1>(p.key)), p.duration,
                                                *partials[voice], envelopes[voice]))
                     .first;
        }
        MixNote(mix, p.start, it->second, p.amp, p.pan);
        // Freed only after mixing, since the iterator is invalid once erased.
        if (lastUse[p.key] == i)
            made.erase(it);
    }
    return Finish("music", mix, SynthClips::kMusicLoudness);
}

double SynthClips::Loudness(const engine::AudioClip& clip) {
    clip.Make();
    const size_t frames = clip.samples.size() / 2;
    // A clip shorter than the window is measured over its whole length instead of counting as
    // silent.
    const size_t window = std::min(frames, size_t(kLoudnessWindow * kRate));
    if (window == 0)
        return 0;
    double sum = 0, loudest = 0;
    auto power = [&](size_t i) {
        // Undoes the scaling by 32767 done in Finish.
        const double l = clip.samples[2 * i] / 32767.0, r = clip.samples[2 * i + 1] / 32767.0;
        return (l * l + r * r) / 2;
    };
    for (size_t i = 0; i < frames; ++i) {
        sum += power(i);
        if (i >= window)
            sum -= power(i - window);
        if (i + 1 >= window)
            loudest = std::max(loudest, sum / double(window));
    }
    return std::sqrt(std::max(loudest, 0.0));
}

double SynthClips::Peak(const engine::AudioClip& clip) {
    clip.Make();
    // Held as int because the magnitude of -32768 does not fit in 16 bits.
    int peak = 0;
    for (int16_t s : clip.samples)
        peak = std::max(peak, std::abs(int(s)));
    return peak / 32767.0;
}

}  // namespace game
