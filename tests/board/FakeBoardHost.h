/*
 * Lets a PicBoard run without a game around it: settings are plain fields, calls out of the board
 * become entries in `events`, and pictures and lines are objects a test can read. The board owns
 * the looks it gets from the create methods, while the host keeps bare pointers to them for
 * lookups and hit tests. Time stands still until advance() runs the timers set through after(),
 * and a tap travels from tapCell() through the board's update() to takeTap(). The host must
 * outlive the board, because each FakeLook unregisters itself on destruction.
 */
#pragma once
// A host that records what a player would see and hear, with a manual game clock.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardHost.h"
#include "board/PicBoard.h"
#include "board/rules/PicBoardChallenge.h"

namespace tw::test {

// Declared ahead because FakeLook holds a reference to the host; its constructor and destructor
// are defined below the class, where `looks` is known.
class FakeBoardHost;

struct FakeLook : PicItemLook {
    FakeLook(FakeBoardHost& h, WorldPoint p);
    ~FakeLook() override;
    void showPicture(const std::string& path) override { picture = path; }
    void playAnimation(const std::string& state) override { animation = state; }
    void setVisible(bool v) override { visible = v; }
    FakeBoardHost& host;
    WorldPoint pos;
    std::string picture;
    std::string animation;
    bool visible = true;
};

struct FakeLine : LineLook {
    void setPoints(WorldPoint f, WorldPoint t) override {
        from = f;
        to = t;
    }
    void setVisible(bool v) override { visible = v; }
    WorldPoint from, to;
    bool visible = true;
};

class FakeBoardHost : public BoardHost {
public:
    int mode = 0, difficulty = 1, level = 1, maxPic = 20;
    bool pausing = false;
    std::string collection = "animal2";
    // Not owned, and used without a null check, so set it before a board asks for a challenge
    // shape.
    PicBoardChallenge* challenge = nullptr;
    std::vector<std::string> events;  // sounds and calls out of the board, in order
    std::vector<FakeLook*> looks;
    std::vector<FakeLine*> lines;
    float pitchX = 1, pitchY = 1;  // hit radius is half a cell
    double now = 0;

    GameMode getGameMode() const override { return gameModeFromInt(mode); }
    int getGameDifficulty() const override { return difficulty; }
    int getCurrentLevel() const override { return level; }
    bool isPausing() override { return pausing; }
    int getMaxPic() override { return maxPic; }
    BoardGrid generateChallengePicInfos(int rows, int cols) override {
        return challenge->generatePicInfos(rows, cols);
    }
    void scoreUp() override { events.push_back("scoreUp"); }
    void outOfTime(bool w, bool f) override {
        // The flags are written as digits, so a call with true and false reads "outOfTime(1,0)".
        events.push_back("outOfTime(" + std::to_string(w) + "," + std::to_string(f) + ")");
    }
    void processEndBattle() override { events.push_back("processEndBattle"); }
    void addMoveExp() override { events.push_back("exp"); }
    std::string getCurrentCollection() override { return collection; }
    void playTouch() override { events.push_back("touch"); }
    void playClickOut() override { events.push_back("clickOut"); }
    void playCatchedGold() override { events.push_back("catchedGold"); }
    void playCollectDiamond() override { events.push_back("collectDiamond"); }
    void showHiddenEffect(WorldPoint p) override {
        events.push_back("effect(" + std::to_string(static_cast<int>(p.x)) + "," +
                         std::to_string(static_cast<int>(p.y)) + ")");
    }
    std::unique_ptr<PicItemLook> createPicItemLook(WorldPoint pos, float) override {
        return std::make_unique<FakeLook>(*this, pos);
    }
    std::unique_ptr<LineLook> createLineLook(float) override {
        auto l = std::make_unique<FakeLine>();
        lines.push_back(l.get());
        return l;
    }
    void after(float seconds, std::function<void()> fn) override {
        // Stored by absolute due time. Timers with equal times run in the order they were set,
        // since a multimap keeps insertion order among equal keys.
        timers.emplace(now + seconds, std::move(fn));
    }
    std::optional<WorldPoint> takeTap() override {
        // Hands a tap out once: the second call gets none until a new one is set.
        auto t = pendingTap;
        pendingTap.reset();
        return t;
    }
    PicItemLook* hitTestPicItem(WorldPoint p) override {
        for (FakeLook* l : looks)
            if (l->visible && std::fabs(l->pos.x - p.x) < pitchX / 2 &&
                std::fabs(l->pos.y - p.y) < pitchY / 2)
                return l;
        return nullptr;
    }

    // Advance game time, running due timers in time order (timers set by timers included).
    void advance(double seconds) {
        // The small margin absorbs rounding, as delays arrive as float: a timer at 1.11 s still
        // runs after advances of 1.10 and 0.01.
        const double end = now + seconds + 1e-6;
        while (!timers.empty() && timers.begin()->first <= end) {
            // Taken out of the map before it runs, so the callback can set further timers; those
            // due before `end` run in this same call.
            auto node = timers.extract(timers.begin());
            // The clock shows the timer's own time during the callback, so a follow-up delay
            // counts from there and not from the end of the advance.
            now = std::max(now, node.key());
            node.mapped()();
        }
        now = end - 1e-6;
    }
    // Tap the centre of a cell through the frame step.
    void tapCell(PicBoard& board, int x, int y) {
        pendingTap = board._convertXYtoPos(x, y);
        board.update();
    }
    FakeLook* lookAt(PicBoard& board, int x, int y) {
        PicItem* p = board.picAt(x, y);
        // The cast holds for a board built on this host, whose looks all come from
        // createPicItemLook(). A cell without an item gives null.
        return p ? static_cast<FakeLook*>(p->look()) : nullptr;
    }
    // Reads through pointers the host does not own, so call it while the board still holds its
    // lines.
    int visibleLines() const {
        return static_cast<int>(
            std::count_if(lines.begin(), lines.end(), [](FakeLine* l) { return l->visible; }));
    }
    std::optional<WorldPoint> pendingTap;

private:
    std::multimap<double, std::function<void()>> timers;
};

inline FakeLook::FakeLook(FakeBoardHost& h, WorldPoint p) : host(h), pos(p) { host.looks.push_back(this); }
inline FakeLook::~FakeLook() { std::erase(host.looks, this); }

// A template of any size with unit pitch and (1, 1) at the origin.
inline BoardTemplate testTemplate(int rows, int cols) {
    BoardTemplate t;
    t._rows = rows;
    t._cols = cols;
    t.boardLeft = 0;
    t.boardTop = 0;
    // Equal to the default pitchX and pitchY of the host; a template with another pitch needs
    // those changed as well, or hit tests use the wrong tile size.
    t.boardItemDistanceX = 1;
    t.boardItemDistanceY = 1;
    return t;
}

}  // namespace tw::test
