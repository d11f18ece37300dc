#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/event.h"
#include "common/game_mode.h"
#include "engine/core/object.h"
#include "engine/core/pool.h"
#include "engine/core/routine.h"
#include "gameplay/cards.h"
#include "gameplay/game_model.h"
#include "levels/level_asset.h"
#include "player/booster.h"
#include "rules/game.h"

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

// The game scene's controller: one attempt at one level. It loads and lays out the level, runs
// the tray, the board tools, the score and combos, and enters the level end.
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

    GameModel& model;

    LevelAsset level;
    bool levelLoaded = false;
    std::vector<TypeCard> listTypeCardInLevel;
    int currentLevel = 0;
    int score = 0;
    BoosterStock rankBooster{};
    BoosterStock adventureBooster{};
    // The result popup's bonus booster, a Booster value.
    int numberBonusBooster = 0;
    // The tray's trigger at the start of a level; each booster has its own in the table.
    static constexpr std::string_view kLevelStartAnimation = "Idle";
    std::string currentBooster;
    float canvasScale = 1.0f;
    double startTime = 0.0;
    bool isLoadRewardSuccess = false;
    bool isClicked = true;
    bool isGameOver = false;
    bool isRevive = false;
    // The level is decided (cleared or lost) and its end runs; a revive ends it.
    bool isLevelEnd = false;
    std::string reason;
    std::array<std::string, 4> stateReason{"popup_win_lose", "button_booster", "both", "null"};

    // The tray: slot x positions in firstSlot's space, and its cards left to right.
    std::vector<float> lstSlot;
    float xLastSlot = 0.0f;
    float widthCard = 0.0f;
    float heightCard = 0.0f;
    std::vector<Card*> listCardOnTheTray;
    // Every card cleared in this level; they stay in the tray container at scale 0.
    std::vector<Card*> tempCard;
    int indexUndo = 0;
    bool isUndo = false;
    int indexRemove = 0;

    int comboPlus = 1;
    int x2 = 0;
    int x3 = 0;
    int x4 = 0;
    float minScore = 0.0f;
    float maxScore = 0.0f;
    std::array<float, 2> withinOneStar{};
    std::array<float, 2> withinTwoStar{};
    std::array<float, 2> withinThreeStar{};
    rules::StarBands bands;
    float fillone = 0.0f;
    float filltwo = 0.0f;
    float fillthree = 0.0f;
    float fillScore = 0.0f;

    int type0 = 0;
    int type1 = 0;
    int type2 = 0;
    int type3 = 0;
    // Hints lit; analytics reports only the first four kinds.
    int typeHint = 0;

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

    // Tray.
    void SetupSlotOnTheTray();
    // The board's tray hand-off for a tapped card.
    void MoveCardToBar(Card* card);
    void CheckListBar(Card* cardScript);
    // The tray as the rules see it: the cards of listCardOnTheTray with their kinds.
    rules::Tray TrayRule() const;
    void MoveCard(int indexList, Card* card, bool isBackCard, bool isRemove,
                  std::function<void()> onRemove);
    engine::Vec2 AdditionalCardPositionOnBar(int indexAdd) const;
    // Slides every tray card from `index` on to the slot of its index.
    void BackCardOnBar(int index);
    engine::Routine ShowVFXDestroyCard(engine::Vec2 pos);

    // Board tools, tray side.
    void SetPositionRemoveCard(float posMapX, float posY);
    // Up to three cards from the front of the tray go back to the next return slots.
    void ToolRemove();
    // The last tapped card goes back to its place, while that tap may still be undone.
    void ToolUndo();
    // Applies a booster; isUsed runs only when it took effect.
    void UseBooster(Booster booster, std::function<void()> isUsed);
    // A booster button: free in the tutorial, from the stock otherwise.
    void ButtonBooster(Booster booster);
    void ButtonRemove() { ButtonBooster(Booster::remove); }
    void ButtonUndo() { ButtonBooster(Booster::undo); }
    void ButtonShuffle() { ButtonBooster(Booster::shuffle); }
    void ButtonSlot() { ButtonBooster(Booster::slot); }
    // UseBooster for a booster button: `pay` settles the stock when it took effect, and then the
    // booster animation plays.
    void UseBoosterAnimated(Booster booster, std::function<void()> pay);
    void ControlAdventureBooster(Booster booster);
    void ControlRankBooster(Booster booster);
    // Fires the booster animation and holds the combo timeline for 0.3 s.
    engine::Routine SetAnimBooster(std::string anim);
    // One booster for a rewarded ad: remove, undo and shuffle go to the stock, slot applies.
    void ButtonClaim(Booster booster);

    // Score and stars.
    // `at` is where the triple cleared, in world space: its points rise from there.
    engine::Routine ComboInTimeline(engine::Vec2 at);
    // The star bands of a level with `min` cards.
    void MilestoneScore(int min);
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

private:
    // Starts the run log's record of this attempt once the level is dealt.
    void BeginRun();
    // Tells the run log of a move applied now.
    void LogMove(rules::MoveKind kind, int card = -1, Booster booster = Booster::remove);
    // The tray's capacity before a ranked run's extra slot was added.
    int baseCapacity = 7;
    bool revived = false;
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
