#include "engine/ui/selectable.h"

#include "engine/ui/image.h"

namespace engine {

void Selectable::Update() {
    ApplyTint();
}

void Selectable::ApplyTint() {
    // The image may be added after this component.
    if (!targetGraphic && !lookedForGraphic_)
        targetGraphic = Object().GetComponent<Image>();
    lookedForGraphic_ = true;
    if (!targetGraphic)
        return;
    const Color tint = !interactable ? disabledColor : pressedLook_ ? pressedColor : normalColor;
    // A colour we did not write is the game's new base colour.
    if (!written_ || targetGraphic->color != lastWritten_)
        baseColor_ = targetGraphic->color;
    const Color wanted = baseColor_ * tint;
    if (written_ && wanted == lastWritten_)
        return;
    targetGraphic->SetColor(wanted);
    lastWritten_ = wanted;
    written_ = true;
}

}  // namespace engine
