/*
 * Plays parsed commands one after another against the running game. Run hands each command to
 * Step, which finds objects by path, feeds pointer, key and text events to UiInput and asks the
 * host for frames so that components can react. Tap and Drag build whole gestures out of those
 * events, and Describe writes the line that print shows and that a timed-out until adds to its
 * message. Objects are looked up afresh for each command, so no pointer is kept across a scene
 * change. The first failing command ends the run.
 */
#include "app/script_runner.h"

#include "engine/ui/widget.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/core/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/widget.h"

namespace app {
namespace {

using Verb = ScriptCommand::Verb;

// Clamps each channel to 0..1 before scaling, so an out-of-range colour still gives two digits a
// channel: 0.5 becomes 127.5, rounds to 128 and prints as 80.
std::string Hex(const engine::Color& c) {
    auto b = [](float v) {
        return unsigned(std::lround(std::fmin(1.0f, std::fmax(0.0f, v)) * 255));
    };
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", b(c.r), b(c.g), b(c.b), b(c.a));
    return buf;
}

// At most two decimals, with trailing zeros dropped: 0.126 prints as 0.13 and 540 as 540.
std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(std::round(v * 100.0f) / 100.0f));
    return buf;
}

// Whether the object or one below it shows exactly this text.
bool ShowsText(const engine::GameObject& object, const std::string& wanted) {
    if (const auto* text = object.GetComponent<engine::Text>(); text && text->text == wanted)
        return true;
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        const engine::GameObject* child = object.Child(i);
        // A hidden child is skipped with everything below it. The top object's own state is not
        // checked here; until makes sure it is active before asking.
        if (child->ActiveSelf() && ShowsText(*child, wanted))
            return true;
    }
    return false;
}

// Walks up through the parents; the root counts as part of its own subtree.
bool InSubtree(const engine::GameObject* object, const engine::GameObject* root) {
    for (; object; object = object->Parent()) {
        if (object == root)
            return true;
    }
    return false;
}

// Whether a pointer could press this object: it shows a picture or text that takes taps.
bool TakesPointer(const engine::GameObject& object) {
    const auto* image = object.GetComponent<engine::Image>();
    if (image && image->Enabled() && image->raycastTarget)
        return true;
    const auto* text = object.GetComponent<engine::Text>();
    return text && text->Enabled() && text->raycastTarget;
}

}  // namespace

// World y grows upwards while canvas y grows downwards, hence the flip. On a 540 x 960 screen the
// scale is 0.5, so canvas (100, 200) becomes world (50, 860).
engine::Vec2 ScriptRunner::CanvasToWorld(float x, float y) const {
    const engine::Vec2 screen = runtime_.ScreenSize();
    const float scale = screen.x / engine::Canvas::kReferenceWidth;
    return {x * scale, screen.y - y * scale};
}

std::string ScriptRunner::Describe(const engine::GameObject& object) {
    const engine::Rect r = object.WorldRect();
    std::string line = object.Path() + " rect=(" + Num(r.x) + "," + Num(r.y) + "," + Num(r.width) +
                       "," + Num(r.height) +
                       ") active=" + (object.ActiveInHierarchy() ? "true" : "false");
    for (size_t i = 0; i < object.ComponentCount(); ++i) {
        const engine::Component* c = object.ComponentAt(i);
        if (const auto* text = dynamic_cast<const engine::Text*>(c)) {
            line += " text=\"" + text->text + "\"";
        } else if (const auto* button = dynamic_cast<const engine::Button*>(c)) {
            line += std::string(" interactable=") + (button->interactable ? "true" : "false");
        } else if (const auto* image = dynamic_cast<const engine::Image*>(c)) {
            line += " color=" + Hex(image->color);
            if (image->fillMethod != engine::FillMethod::None) {
                line += " fill=" + Num(image->fillAmount);
            }
            if (image->sprite.kind == engine::Sprite::Kind::Emoji) {
                line += " emoji=" + image->sprite.emoji;
            }
        }
        // Kept outside the chain above, so a component already printed as one of those types can
        // report its focus too.
        if (const auto* widget = dynamic_cast<const engine::Widget*>(c);
            widget && widget->HasFocus())
            line += " focused";
        if (const std::string more = c->Describe(); !more.empty())
            line += " " + more;
    }
    return line;
}

// Uses the pointer when the object's centre hits it or something below it, or when the object
// takes taps itself but is covered. In the covered case the tap goes to whatever is on top and
// still counts as done. Other objects are pressed directly through their components.
bool ScriptRunner::Tap(engine::GameObject& object, std::string* error) {
    engine::UiInput& ui = runtime_.GetSystem<engine::UiInput>();
    const engine::Vec2 centre = object.WorldRect().Center();
    const engine::GameObject* hit = ui.HitTest(centre);
    if ((hit && InSubtree(hit, &object)) || TakesPointer(object)) {
        // Through the pointer, so whatever lies on top (a popup) takes the tap as it would.
        ui.PointerDown(centre);
        // Gives components a frame to see the press before the release arrives.
        host_.Frame(runtime_, 0);
        ui.PointerUp(centre);
        host_.Frame(runtime_, 0);
        return true;
    }
    // Reached when the object shows nothing of its own to press and the hit lies elsewhere. The
    // first enabled component that accepts the press ends the search.
    for (size_t i = 0; i < object.ComponentCount(); ++i) {
        engine::Component* c = object.ComponentAt(i);
        if (c->Enabled() && c->TryPress()) {
            host_.Frame(runtime_, 0);
            return true;
        }
    }
    *error = "nothing at " + object.Path() + " takes a tap";
    return false;
}

// Takes world pixels. The press gets one timed frame, then the pointer covers the way in
// kDragFrames equal parts: a drag of 60 pixels moves 10 a frame. The last move already stands at
// the end point, so the release adds no further movement.
void ScriptRunner::Drag(engine::Vec2 from, engine::Vec2 by) {
    engine::UiInput& ui = runtime_.GetSystem<engine::UiInput>();
    ui.PointerDown(from);
    host_.Frame(runtime_, kStep);
    for (int i = 1; i <= kDragFrames; ++i) {
        ui.PointerMove(from + by * (float(i) / kDragFrames));
        host_.Frame(runtime_, kStep);
    }
    ui.PointerUp(from + by);
    host_.Frame(runtime_, 0);
}

bool ScriptRunner::Step(const ScriptCommand& c, std::string* error) {
    engine::UiInput& ui = runtime_.GetSystem<engine::UiInput>();
    // Fills `error` when the path is not found, so the cases below need only return false.
    auto find = [&](const std::string& path) -> engine::GameObject* {
        engine::GameObject* o = runtime_.Find(path);
        if (!o)
            *error = "no object at \"" + path + "\"";
        return o;
    };
    const float unitsToPixels = runtime_.ScreenSize().x / engine::Canvas::kReferenceWidth;
    switch (c.verb) {
        case Verb::Seed:
            runtime_.Rng().Seed(uint64_t(c.number));
            return true;
        case Verb::Scene:
            // Checked before loading, so a misspelt name fails the line and leaves the current
            // scene in place.
            if (!runtime_.HasScene(c.text)) {
                *error = "unknown scene \"" + c.text + "\"";
                return false;
            }
            runtime_.LoadSceneNow(c.text);
            host_.Frame(runtime_, 0);
            return true;
        case Verb::Tap: {
            engine::GameObject* o = find(c.text);
            // `find` has already set the message for a missing object; this adds the one for an
            // object that exists but is hidden.
            if (o && !o->ActiveInHierarchy())
                *error = "\"" + c.text + "\" is not active";
            return o && o->ActiveInHierarchy() && Tap(*o, error);
        }
        case Verb::TapAt: {
            const engine::Vec2 p = CanvasToWorld(c.x, c.y);
            ui.PointerDown(p);
            host_.Frame(runtime_, 0);
            ui.PointerUp(p);
            host_.Frame(runtime_, 0);
            return true;
        }
        case Verb::Drag: {
            engine::GameObject* o = find(c.text);
            if (!o)
                return false;
            // dy is negated because it points down in the script and up in the world: on a
            // 540-wide screen, dy 100 becomes -50 pixels.
            Drag(o->WorldRect().Center(), engine::Vec2{c.dx, -c.dy} * unitsToPixels);
            return true;
        }
        case Verb::DragAt:
            Drag(CanvasToWorld(c.x, c.y), engine::Vec2{c.dx, -c.dy} * unitsToPixels);
            return true;
        case Verb::Key:
            ui.KeyDown(c.key, c.shift);
            host_.Frame(runtime_, 0);
            return true;
        case Verb::Type:
            ui.TextTyped(c.text);
            host_.Frame(runtime_, 0);
            return true;
        case Verb::Paste:
            ui.Paste(c.text);
            host_.Frame(runtime_, 0);
            return true;
        case Verb::Wait: {
            // Rounds to the nearest frame: 0.5 s gives 30 frames, 0.01 s gives 1 and 0.005 s gives
            // none.
            const long frames = std::lround(c.number / kStep);
            for (long i = 0; i < frames; ++i)
                host_.Frame(runtime_, kStep);
            return true;
        }
        case Verb::Shot:
        case Verb::ShotWindow:
            if (c.verb == Verb::Shot ? host_.Screenshot(runtime_, c.text, error)
                                     : host_.WindowScreenshot(runtime_, c.text, error)) {
                return true;
            }
            *error = "cannot save \"" + c.text + "\": " + *error;
            return false;
        case Verb::Print: {
            engine::GameObject* o = find(c.text);
            if (o)
                out_ << Describe(*o) << "\n" << std::flush;
            return o != nullptr;
        }
        case Verb::Until: {
            // What it waits on is outside the game (a server's answer), so its limit is real
            // time; game time goes on in frames meanwhile.
            const auto start = std::chrono::steady_clock::now();
            for (;;) {
                // Looked up again on every pass, since the object may appear, or be replaced,
                // while frames run. The test comes before the first frame and before the time
                // check, so a condition that already holds costs no game time.
                const engine::GameObject* o = runtime_.Find(c.text);
                if (o && o->ActiveInHierarchy() && (c.match.empty() || ShowsText(*o, c.match)))
                    return true;
                const std::chrono::duration<double> waited =
                    std::chrono::steady_clock::now() - start;
                // A quit request ends the wait as a failure too, as the awaited state was not
                // reached.
                if (waited.count() > c.number || runtime_.QuitRequested()) {
                    *error = "\"" + c.text + "\"" +
                             (c.match.empty() ? " is not active"
                                              : " does not show \"" + c.match + "\"") +
                             " after " + Num(float(c.number)) + " s" +
                             (o ? ": " + Describe(*o) : "");
                    return false;
                }
                // How many of these frames run depends on real time, so game time after an until
                // can differ from run to run.
                host_.Frame(runtime_, kStep);
            }
        }
        // Nothing to do here; Run sees the verb and stops.
        case Verb::Quit:
            return true;
    }
    return true;
}

ScriptOutcome ScriptRunner::Run(const std::vector<ScriptCommand>& commands) {
    ScriptOutcome outcome;
    for (const ScriptCommand& c : commands) {
        std::string error;
        // Step fills `error` before it returns false, and the line number is put in front of it
        // here.
        if (!Step(c, &error)) {
            outcome.exitCode = 2;
            outcome.message = "line " + std::to_string(c.line) + ": " + error;
            return outcome;
        }
        // Checked after each command, so a quit asked for by the game itself also stops the
        // script, with exit code 0. Running out of commands leaves `quit` false, which lets the
        // caller tell the two endings apart.
        if (c.verb == Verb::Quit || runtime_.QuitRequested()) {
            outcome.quit = true;
            return outcome;
        }
    }
    return outcome;
}

}  // namespace app
