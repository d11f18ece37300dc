#pragma once

namespace engine {

class Runtime;

// Registers "Gallery": one portrait screen showing every widget of the UI toolkit, laid out as a
// style sheet. Widgets sit directly under "Gallery/Panel" ("Gallery/Panel/PlayButton",
// "Gallery/Panel/Slider", "Gallery/Panel/Pages") so scripts can reach them by path; the cards
// behind them are "Gallery/Panel/<Name>Card".
void RegisterGalleryScene(Runtime& runtime);

}  // namespace engine
