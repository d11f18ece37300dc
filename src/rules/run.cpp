/*
 * Writes a recorded attempt as lines of text and reads it back. Setup lines start with a key and
 * move lines with a time, so ParseRun tells them apart by whether the first word is a number.
 * WriteRun puts the setup first because ParseRun refuses a key after a move. Both sides share the
 * mode and booster names, and finite doubles are written so that they read back unchanged.
 * ParseRun tests the form of the text; ranges are left to CheckSetup and the order of times to the
 * rules.
 */
#include "rules/run.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <locale>
#include <sstream>

namespace rules {
namespace {

// The position is the enum's value: ModeName and BoosterName index with it and the lookups cast it
// back, so the order must follow the enums.
constexpr const char* kModeNames[] = {"tutorial", "adventure", "rank"};
constexpr const char* kBoosterNames[] = {"remove", "undo", "shuffle", "slot", "hint"};

// Reads a whole word as a decimal number in the C locale. Streams rather than from_chars:
// the WebAssembly compiler's library has no floating-point from_chars.
bool ParseDouble(std::string_view word, double& out) {
    // The stream would accept a leading plus and skip a leading space.
    if (word.empty() || word.front() == '+' || word.front() == ' ')
        return false;
    std::istringstream in{std::string(word)};
    // Under another global locale a decimal comma could be expected, and 0.2 would not read.
    in.imbue(std::locale::classic());
    double value = 0;
    in >> value;
    // Something must be read and nothing left over: "12x" gives 12 but stops at the x. `out` stays
    // untouched on failure.
    if (in.fail() || in.peek() != std::char_traits<char>::eof())
        return false;
    out = value;
    return true;
}

// The shortest text that reads back as the same double.
std::string Number(double value) {
    // Whole numbers skip the loop, where 100 at one digit would come out as 1e+02.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return std::to_string(int64_t(value));
    // 17 significant digits are enough to tell any double apart. 0.2 needs one, while double(0.2f)
    // needs all 17: 0.20000000298023224.
    for (int digits = 1; digits <= 17; ++digits) {
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out.precision(digits);
        out << value;
        double back = 0;
        if (ParseDouble(out.str(), back) && back == value)
            return out.str();
    }
    // NaN ends here, as it never equals itself.
    return "0";
}

// The words are views into `line`, so they live only as long as its text. Counting \r as a
// separator lets files with CRLF line ends read the same.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r')
            ++j;
        if (j > i)
            words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

bool ReadInt(std::string_view word, int& out) {
    auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    // A number with something after it fails, but `out` may already be changed, so callers must
    // drop the value.
    return ec == std::errc() && ptr == word.data() + word.size();
}

bool ReadDouble(std::string_view word, double& out) {
    return ParseDouble(word, out) && std::isfinite(out);
}

const char* MoveName(MoveKind kind) {
    switch (kind) {
        case MoveKind::Tap:
            return "tap";
        case MoveKind::Booster:
            return "booster";
        case MoveKind::Grant:
            return "grant";
        case MoveKind::Revive:
            return "revive";
        case MoveKind::Hold:
            return "hold";
        case MoveKind::Release:
            return "release";
        case MoveKind::Lesson:
            return "lesson";
    }
    return "?";
}

}  // namespace

const char* ModeName(GameMode mode) {
    return kModeNames[size_t(mode)];
}

const char* BoosterName(Booster booster) {
    return kBoosterNames[size_t(booster)];
}

std::optional<GameMode> ModeNamed(std::string_view name) {
    for (size_t i = 0; i < std::size(kModeNames); ++i) {
        if (name == kModeNames[i])
            return GameMode(i);
    }
    return std::nullopt;
}

std::optional<Booster> BoosterNamed(std::string_view name) {
    for (size_t i = 0; i < std::size(kBoosterNames); ++i) {
        if (name == kBoosterNames[i])
            return Booster(i);
    }
    return std::nullopt;
}

std::string WriteRun(const RunRecord& run) {
    const LevelSetup& s = run.setup;
    std::ostringstream out;
    out << "# one attempt at a level: tiletray-levels replay LEVEL.json --moves THIS\n";
    // A bare "level" line would be refused on reading, so an empty name is left out. The name must
    // be one word without '#' to read back.
    if (!run.level.empty())
        out << "level " << run.level << "\n";
    out << "mode " << ModeName(s.mode) << "\nnumber " << s.level << "\nkinds " << s.kinds
        << "\nseed " << run.seed.ToText() << "\nscore " << s.score << "\nstock";
    for (int n : s.stock)
        out << " " << n;
    out << "\ncapacity " << s.tuning.capacity << "\nflight " << Number(s.tuning.flight)
        << "\nshrink " << Number(s.tuning.shrink) << "\nboosterHold "
        << Number(s.tuning.boosterHold) << "\ncombo";
    for (double c : s.tuning.combo)
        out << " " << Number(c);
    out << "\nminTapGap " << Number(s.tuning.minTapGap) << "\n";
    for (const Move& m : run.moves) {
        out << Number(m.time) << " " << MoveName(m.kind);
        // Only what the kind needs is written; the other fields read back as Move's defaults.
        if (m.kind == MoveKind::Tap)
            out << " " << m.card;
        else if (m.kind == MoveKind::Booster || m.kind == MoveKind::Grant)
            out << " " << BoosterName(m.booster);
        out << "\n";
    }
    return out.str();
}

ParsedRun ParseRun(std::string_view text) {
    // Keys that no line gives keep LevelSetup's defaults, apart from kinds; a repeated key takes
    // the last value.
    RunRecord run;
    run.seed = Seed::FromNumber(0);
    // Unset until a line gives it: the reader may know the level's kinds from elsewhere.
    run.setup.kinds = 0;
    int lineNumber = 0;
    // Captures the counter by reference, so the message names the line being read.
    auto fail = [&lineNumber](const std::string& what) {
        return ParsedRun{std::nullopt, "line " + std::to_string(lineNumber) + ": " + what};
    };
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Counted before blank and comment lines are skipped, so the numbers match the text's own
        // lines.
        ++lineNumber;
        if (const size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        const std::vector<std::string_view> w = Words(line);
        if (w.empty())
            continue;
        const std::string key(w[0]);
        double time = 0;
        // A number first makes the line a move, as in "5.2 tap 12".
        if (ReadDouble(w[0], time)) {
            if (w.size() < 2)
                return fail("a move needs what is done after its time");
            Move m;
            m.time = time;
            const std::string_view what = w[1];
            // How many words the move should have, compared once below: "5.2 tap 12 9" and "5.2
            // hold 1" are both refused.
            size_t words = 2;
            if (what == "tap") {
                m.kind = MoveKind::Tap;
                if (w.size() < 3 || !ReadInt(w[2], m.card))
                    return fail("tap needs a card number");
                words = 3;
            } else if (what == "booster" || what == "grant") {
                m.kind = what == "booster" ? MoveKind::Booster : MoveKind::Grant;
                const auto b = w.size() >= 3 ? BoosterNamed(w[2]) : std::nullopt;
                if (!b)
                    return fail(std::string(what) + " needs remove, undo, shuffle or slot");
                m.booster = *b;
                words = 3;
            } else if (what == "revive") {
                m.kind = MoveKind::Revive;
            } else if (what == "hold") {
                m.kind = MoveKind::Hold;
            } else if (what == "release") {
                m.kind = MoveKind::Release;
            } else if (what == "lesson") {
                m.kind = MoveKind::Lesson;
            } else {
                return fail("unknown move \"" + std::string(what) + "\"");
            }
            if (w.size() != words)
                return fail("too many words for a " + std::string(what) + " move");
            run.moves.push_back(m);
            continue;
        }
        if (!run.moves.empty())
            return fail("\"" + key + "\" comes after the moves");
        LevelSetup& s = run.setup;
        // Reads a key's single value, with the reader chosen by the type of the field: int or
        // double.
        const auto one = [&](auto& out) {
            if constexpr (std::is_same_v<std::remove_reference_t<decltype(out)>, int>)
                return w.size() == 2 && ReadInt(w[1], out);
            else
                return w.size() == 2 && ReadDouble(w[1], out);
        };
        bool ok = true;
        if (key == "level") {
            ok = w.size() == 2;
            if (ok)
                run.level = std::string(w[1]);
        } else if (key == "mode") {
            const auto mode = w.size() == 2 ? ModeNamed(w[1]) : std::nullopt;
            ok = mode.has_value();
            if (ok)
                s.mode = *mode;
        } else if (key == "number") {
            ok = one(s.level);
        } else if (key == "kinds") {
            ok = one(s.kinds);
        } else if (key == "seed") {
            const auto seed = w.size() == 2 ? Seed::Parse(w[1]) : std::nullopt;
            ok = seed.has_value();
            if (ok)
                run.seed = *seed;
        } else if (key == "score") {
            ok = one(s.score);
        } else if (key == "stock") {
            // A run from before a booster kind existed lists fewer; it had none of the rest.
            ok = w.size() >= 2 && w.size() <= 1 + s.stock.size();
            // Cleared first, so counts the line leaves out are 0: "stock 3 2" sets the first two
            // and zeroes the rest.
            s.stock = {};
            // `ok` also guards the index: with too many words the loop never starts.
            for (size_t i = 0; ok && i + 1 < w.size(); ++i)
                ok = ReadInt(w[i + 1], s.stock[i]);
        } else if (key == "capacity") {
            ok = one(s.tuning.capacity);
        } else if (key == "flight") {
            ok = one(s.tuning.flight);
        } else if (key == "shrink") {
            ok = one(s.tuning.shrink);
        } else if (key == "boosterHold") {
            ok = one(s.tuning.boosterHold);
        } else if (key == "minTapGap") {
            ok = one(s.tuning.minTapGap);
        } else if (key == "combo") {
            // Exactly three values must follow the key, one for each entry of the array.
            ok = w.size() == 1 + s.tuning.combo.size();
            for (size_t i = 0; ok && i < s.tuning.combo.size(); ++i)
                ok = ReadDouble(w[i + 1], s.tuning.combo[i]);
        } else {
            return fail("unknown line \"" + key + "\"");
        }
        if (!ok)
            return fail("\"" + key + "\" has a bad value");
    }
    // kinds is still 0 if no line gave it, and CheckSetup refuses that, so the caller must fill it
    // in before a replay.
    return {std::move(run), {}};
}

}  // namespace rules
