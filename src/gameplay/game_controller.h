#pragma once

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/event.h"
#include "common/game_mode.h"
#include "common/world_api.h"
#include "engine/core/object.h"
#include "engine/core/pool.h"
#include "engine/core/routine.h"
#include "gameplay/cards.h"
#include "gameplay/game_model.h"
#include "levels/level_asset.h"
#include "player/booster.h"
#include "rules/game.h"
#include "rules/pile.h"

namespace engine {
class Animator;
}

namespace game {

class AdsService;
class AudioGame;
class AudioService;
class CollectionStore;
class DisplayService;
class GameService;
class GameView;
class PlayerService;
class Sounds;
class TrackingService;
class WorldLeaderboard;

// What the scene gives the controller besides its model: view, sound facade and layout
// rectangles. The controller keeps them as its own fields.
struct GameControllerRefs {
    GameView* view = nullptr;
    AudioGame* audioGame = nullptr;
    Sounds* sounds = nullptr;
    engine::GameObject* canvas = nullptr;
    engine::GameObject* showMap = nullptr;
    engine::GameObject* cardsRectTransform = nullptr;
    Cards* cards = nullptr;
    engine::GameObject* firstSlot = nullptr;
    engine::GameObject* cardRect = nullptr;
    engine::GameObject* destroyCard = nullptr;
    engine::ObjectPool* vfxCard = nullptr;
    engine::Animator* animatorBooster = nullptr;
};

// The game scene's controller: one attempt at one level. It loads and lays out the level, gives
// every move to the rules' game of the attempt and shows what the rules did: cards flying to the
// tray and back, triples clearing, points and combos, boosters, the level end and its stores.
class GameController : public engine::Component, public GameControllerRefs {
public:
    GameController(GameModel& model, const GameControllerRefs& refs);
    ~GameController() override;

    PlayerService* playerService = nullptr;
    AdsService* adsService = nullptr;
    AudioService* audioService = nullptr;
    DisplayService* displayService = nullptr;
    TrackingService* trackingService = nullptr;
    GameService* gameService = nullptr;
    WorldLeaderboard* worldBoard = nullptr;

    GameModel& model;

    LevelAsset level;
    bool levelLoaded = false;
    std::vector<TypeCard> listTypeCardInLevel;
    int currentLevel = 0;
    // The result popup's bonus booster, a Booster value.
    int numberBonusBooster = 0;
    // The tray's trigger at the start of a level; each booster has its own in the table.
    static constexpr std::string_view kLevelStartAnimation = "Idle";
    std::string currentBooster;
    float canvasScale = 1.0f;
    double startTime = 0.0;
    bool isLoadRewardSuccess = false;
    // The revive was offered; an attempt is offered it once.
    bool isRevive = false;
    // The level is decided (cleared or lost) and its end runs; a revive ends it.
    bool isLevelEnd = false;
    std::string reason;
    std::array<std::string, 4> stateReason{"popup_win_lose", "button_booster", "both", "null"};

    // The tray: slot x positions in firstSlot's space.
    std::vector<float> lstSlot;
    float xLastSlot = 0.0f;
    float widthCard = 0.0f;
    float heightCard = 0.0f;
    // Every card cleared in this level; they stay in the tray container at scale 0.
    std::vector<Card*> tempCard;

    // The scene's event bindings to this controller; they end with it.
    std::vector<Subscription> bindings;

    // Start-up.
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    // Takes the launch parameters into the player store and removes them.
    void GetDataPassedFromHomeScene();
    // HUD, booster counts, kinds, pictures, then the level.
    void StartGame();
    // The first ChangeListCard() kinds of the model's list.
    void LoadListCard();
    // Number of kinds of the running level by mode.
    int ChangeListCard() const;
    // Picks the level of the mode, sets the star bands and lays the board out; a level that
    // cannot be opened shows the notice instead.
    void LoadLevel(int levelLoad);
    void SetupMapOnLevel();
    float AdjustMap() const;
    // The board scale for a board area W x H, a pile extent A x B and a screen S pixels wide.
    static float BoardScale(float W, float H, float A, float B, float S);
    // Logs why the level cannot be played and shows it on the notice.
    void ShowLevelFailure(const std::string& message);

    // The rules of the running attempt; null until a level is dealt. Everything the attempt
    // has (board, tray, score, combos, stars, boosters, its end) is read here.
    const rules::Game* Rules() const { return game.get(); }
    // Game seconds since the level started, the time the rules take moves at.
    double GameTime() const;
    // The card at tray index `index` of the rules' tray, or null.
    Card* TrayCard(int index) const;
    int TraySize() const { return game ? game->GetTray().Size() : 0; }
    // Plays this deal (card i's kind number at i) instead of the one dealt, for a level whose
    // deal is set by hand, before the first move. Its seed no longer deals it, so the attempt
    // is not recorded as a run.
    void Redeal(std::vector<int> kinds);

    // Tray.
    void SetupSlotOnTheTray();
    // The board's tray hand-off for a tapped card: the rules take the tap or refuse it.
    void MoveCardToBar(Card* card);
    // Shows where the rules put a tapped card, and the triple it cleared (or null).
    void CheckListBar(Card* cardScript, const rules::Event& placed, const rules::Event* cleared);
    void MoveCard(int indexList, Card* card, bool isBackCard, bool isRemove,
                  std::function<void()> onRemove);
    engine::Vec2 AdditionalCardPositionOnBar(int indexAdd) const;
    // Slides every tray card from `index` on to the slot of its index.
    void BackCardOnBar(int index);
    engine::Routine ShowVFXDestroyCard(engine::Vec2 pos);

    // Board tools, tray side.
    void SetPositionRemoveCard(float posMapX, float posY);
    // Applies a booster, paid as the mode pays for it; isUsed runs only when it took effect.
    void UseBooster(Booster booster, std::function<void()> isUsed);
    // A booster button: free in the tutorial, from the stock otherwise.
    void ButtonBooster(Booster booster);
    void ButtonRemove() { ButtonBooster(Booster::remove); }
    void ButtonUndo() { ButtonBooster(Booster::undo); }
    void ButtonShuffle() { ButtonBooster(Booster::shuffle); }
    void ButtonSlot() { ButtonBooster(Booster::slot); }
    // UseBooster for a booster button; the booster animation plays when it took effect.
    void UseBoosterAnimated(Booster booster);
    // The booster from the stock, or the get-more popup when the stock has none.
    void ControlAdventureBooster(Booster booster);
    void ControlRankBooster(Booster booster);
    // Fires the booster animation; the rules hold the combo timeline meanwhile.
    engine::Routine SetAnimBooster(std::string anim);
    // One booster for a rewarded ad: remove, undo and shuffle go to the stock, slot applies.
    void ButtonClaim(Booster booster);

    // Score and stars.
    // Shows a score step of the rules; `at` is where its triple cleared, in world space: its
    // points rise from there.
    void ComboInTimeline(const rules::Event& added, engine::Vec2 at);
    // Places the star markers at the rules' star bands.
    void MilestoneScore();
    // The score bar's target for a score.
    void ShowScoreAndStars(int newScore);

    // Level end.
    // From here on the level is decided: no booster acts and only the end's popups open.
    void BeginLevelEnd();
    engine::Routine ClearedAllCard();
    // One of the kinds a level end may give, each as likely.
    Booster DrawLevelGift();
    // The adventure win's gift flight (`gift` a booster, or -1 for none), then the result.
    engine::Routine CompleteLevel(int gift);
    engine::Routine GameOver();
    // Adventure bookkeeping and analytics of a finished (or lost) attempt.
    void SaveStarOnLevel(bool isClear, int numberStar);
    void CheckHideButtonWatchAds(bool isReady) { isLoadRewardSuccess = isReady; }
    // Offers the ad; a granted reward puts the tray back on the board and play goes on.
    void ButtonRevive();
    // Declines the revive: the prepared defeat shows.
    void ButtonXRevive();
    void ButtonReplayLevel();
    void ButtonNextLevel();
    void OnButtonQuitToExitGame();
    // The end of a ranked run: the name entry, told how the run ended.
    void OpenNameEntry(bool lost);
    // The result popup's booster for a rewarded ad; a failed ad leaves for home.
    void ButtonGetBoosterAdsRewars(Booster bonusBooster);
    // A valid name ends the ranked run: it goes on the local leaderboard, then home.
    void OnButtonSaveName(const std::string& name);
    bool IsLastLevel() const;

    // Settings and quit.
    void ButtonSettings();
    void ButtonQuit();
    // Closes every popup.
    void ButtonX();
    void ButtonYesQuit();
    // The pause's restart: asks first, then charges what a quit charges and plays the level anew.
    void ButtonRestart();
    void ButtonYesRestart();
    // What leaving an attempt early costs, by quit or restart.
    void ChargeLeaving();
    void OpenTerm();
    void OpenPrivacy();
    void SaveMusicVolume(float volume);
    void SaveSoundVolume(float volume);

    // After a tutorial level is dealt: the tray pre-load (all but the last level), then the focus.
    void FocusBooster();
    // Focuses the booster a tutorial level introduces and opens its description.
    void FocusBooster(int levelTutorial);

    // The first tutorial level teaches the rule before its booster: a free card lit, then a word
    // after the first triple and when the tray first holds five.
    enum class Coach { Off, TapFree, WaitTriple, WaitFive, Showing };
    Coach coach = Coach::Off;
    Card* coachCard = nullptr;
    // The coach lines shown so far, in order.
    std::vector<std::string> coachSeen;
    static constexpr size_t kCoachFive = 5;
    // Starts the marks; the booster lesson follows the last.
    void StartCoach();
    // A card went to the tray, or a triple left it.
    void CoachAfterTap();
    void CoachAfterTriple();
    void CoachAfterTrayChange();

    // The attempt as the rules count it: the end, score, stars, combos, boosters used and stock.
    rules::Figures RunFigures() const;

    // The world leaderboard's run this attempt belongs to: a ranked run or the daily challenge
    // dealt from a server's seed; nothing for a run of this device alone.
    const std::optional<world::RunInPlay>& WorldRun() const { return runInPlay; }
    // Today's daily challenge: an adventure level with no stock, whose end enters the run.
    bool IsDaily() const { return daily; }
    // The SHA-256 of the level file being played, for a run the server checks.
    const std::string& LevelHash() const { return levelHash; }

private:
    // Deals the level into a fresh attempt of the rules and lays its cards out.
    void DealLevel();
    // Starts the run log's record of this attempt once the level is dealt.
    void BeginRun();
    // Which world leaderboard run, if any, this attempt plays in.
    void FindRunInPlay();
    // The level is decided: its record goes to the run it plays in.
    void RecordRunLevel();
    // Gives a move to the rules now (or at the time they have reached); a move they take goes
    // to the run log. The events stay valid until the next call to the rules.
    rules::Game::Outcome Play(rules::MoveKind kind, int card = -1,
                              Booster booster = Booster::remove);
    // Shows what the rules did. Showing may give the rules moves of its own.
    void Present(std::span<const rules::Event> events);
    void PresentOne(const rules::Event& e, const rules::Event* next, bool& skipNext);
    // The timeline's tween stands still exactly while the rules hold the timeline.
    void SyncTimeline();
    // Wakes RunTimedRules by the time the rules' next timed step is due.
    void ScheduleTimedRules();
    engine::Routine RunTimedRules();
    // The stock the level end grants to, as the store holds it.
    BoosterStock StoredStock() const;
    // The tutorial's tray pre-load: the first level's three lesson cards, the second's one.
    void PreloadTutorialTray();
    // One card of a remove goes to its return slot; the undone card goes back to its place.
    void ToolRemove(int card, int returnSlot);
    void ToolUndo(int card, int trayIndex);
    // The running booster's hint, lit on the rules' board.
    void ShowHint();

    rules::Pile pile;
    std::unique_ptr<rules::Game> game;
    rules::Seed dealSeed;
    bool recording = false;
    std::optional<world::RunInPlay> runInPlay;
    bool daily = false;
    // Launched from the home screen as the daily challenge, with a run for it or not.
    bool launchedDaily = false;
    std::string levelHash;
    engine::RoutineId timedRules;
    double timedDue = std::numeric_limits<double>::infinity();
    bool runningTimedRules = false;
    // Copies of the events being shown, one list per nesting depth.
    std::vector<std::vector<rules::Event>> showing;
    size_t showingDepth = 0;
    // Where each cleared triple's points will rise: the pair's second card, and its place once
    // the third card landed.
    struct ScoreAt {
        Card* middle = nullptr;
        engine::Vec2 at;
        bool landed = false;
    };
    std::vector<ScoreAt> scoreAt;
    size_t scoreAtHead = 0;
    // Lifts the tray into the focus layer with `text` over it; the next press lets it down and
    // runs `then`.
    engine::Routine CoachTrayMark(std::string text, float delay, std::function<void()> then);
    void CoachLetTrayDown();
    // The remove lesson after the marks: its pre-load only while the tray has room for it.
    void StartRemoveLesson();
    int trayIndexInView = -1;
    int coachCardIndex = 0;
    void PlaceOnSlot(Card* card, int index, float seconds);
    // Wraps an ad callback so that it does nothing once this scene has ended.
    std::function<void()> WhileAlive(std::function<void()> action);
    void Revived();
    bool hasServices = false;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    std::unique_ptr<CollectionStore> collectionStore;
};

}  // namespace game
