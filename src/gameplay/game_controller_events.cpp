#include "engine/core/runtime.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_scene.h"
#include "gameplay/game_view.h"
#include "player/player_service.h"

namespace game {

void GameController::PresentOne(const rules::Event& e, const rules::Event* next, bool& skipNext) {
    using Kind = rules::EventKind;
    GameScene* hud = view ? view->gameScene : nullptr;
    switch (e.kind) {
        case Kind::CardToTray: {
            // A triple is shown with the card that completed it.
            const rules::Event* cleared =
                next && next->kind == Kind::TripleCleared && next->card == e.card ? next : nullptr;
            skipNext = cleared != nullptr;
            if (Card* card = cards->CardOf(e.card))
                CheckListBar(card, e, cleared);
            CoachAfterTap();
            break;
        }
        case Kind::TripleCleared:
            break;
        case Kind::CardFreed:
            cards->ShowFreed(e.card);
            break;
        case Kind::CardBlocked:
            cards->ShowBlocked(e.card);
            break;
        case Kind::CardReturned:
            ToolRemove(e.card, e.slot);
            // The rest of the tray closes up once the last card of the remove has left it.
            if (!next || next->kind != Kind::CardReturned)
                BackCardOnBar(0);
            break;
        case Kind::CardBack:
            ToolUndo(e.card, e.slot);
            break;
        case Kind::Shuffled: {
            cards->ShowKinds(game->GetBoard());
            // The runtime's generator draws as many keys as the shuffles took, so what it gives
            // later (the next level's deal, the gift) is what it was before shuffles drew from
            // the level's own stream, and recorded scripts still play as they were recorded.
            engine::Random& rng = GetRuntime().Rng();
            const int draws = e.value * game->GetBoard().CardsOnBoard();
            for (int i = 0; i < draws; ++i)
                rng.NextKey();
            break;
        }
        case Kind::BoosterUsed:
            if (e.booster == rules::Booster::hint)
                ShowHint();
            break;
        case Kind::StockChanged: {
            const BoosterStock& stock = game->GetStock();
            // An adventure's booster spent or bought is kept, whatever becomes of the attempt.
            if (model.Mode == GameMode::Adventure && !daily && playerService)
                playerService->SaveQuantityBoosterAdventure(stock);
            if (hud)
                hud->ChangeQuantityBooster(stock);
            break;
        }
        case Kind::CapacityChanged:
            if (hud)
                hud->UnlockSlot();
            break;
        case Kind::ScoreAdded: {
            engine::Vec2 at{};
            if (scoreAtHead < scoreAt.size()) {
                const ScoreAt& step = scoreAt[scoreAtHead++];
                at = step.landed ? step.at : step.middle->Object().WorldPosition();
            }
            ComboInTimeline(e, at);
            break;
        }
        case Kind::ComboReached:
            if (hud)
                hud->ChangeTimeline(e.value, game->GetSetup().tuning.ComboSeconds(e.value));
            break;
        case Kind::ComboEnded:
            if (hud)
                hud->EndCombo();
            break;
        case Kind::StarsReached:
            if (hud)
                hud->GetStar();
            break;
        case Kind::Won:
            StartRoutine(ClearedAllCard());
            break;
        case Kind::Lost:
            StartRoutine(GameOver());
            break;
        case Kind::Revived:
            break;
    }
}

}  // namespace game
