#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "account/AccountRecords.h"
#include "engine/Controller.h"
#include "engine/Node.h"
#include "engine/Timers.h"

namespace tw {

// The matching panel the three battle screens share: it shows "auto_matching", asks the
// account client for an opponent, offers its close button after a while or at once when the
// matching fails, and on success stores battle mode with the opponent's board and loads the
// play scene. The screens differ only in their checks and their failure text.
class MatchingPanel {
public:
    static constexpr float kCloseButtonDelay = 5.0f;

    Node* matchingPanel = nullptr;
    Node* infoTxt = nullptr;
    Node* closeButton = nullptr;
    OpponentInfo _opponent;

    // Finds the panel, its text and its close button by the owner's props "matchingPanel",
    // "infoTxt" and "closeButton" (else the given names), and hides the close button.
    void find(Controller& owner, const char* panel, const char* info, const char* close);

    // Opens the panel and sends the request; `answer` gets the account client's reply. The
    // owner's timers run the close button's delay.
    void start(Controller& owner, std::function<void(bool isSuccess, const std::string& message)> answer);
    // Opens the panel with `text` and its close button, sending nothing.
    void refuse(const std::string& text);
    void close();
    void showCloseButton();
    // A successful answer: the opponent, battle mode on its board and the play scene. An
    // opponent whose board is no challenge board is refused with `badBoardText`.
    void succeed(const std::string& badBoardText);
    // A failed answer: the close button at once and `text`; the panel stays open.
    void fail(const std::string& text);

    // Requests sent by this panel and answers handled, for the driver.
    int requestsSent() const { return _sent; }
    int answersHandled() const { return _answers; }
    nlohmann::json driverState() const;

private:
    void _setInfo(const std::string& text);

    Controller* _owner = nullptr;
    TimerId _closeTimer = 0;
    int _sent = 0;
    int _answers = 0;
};

// The touch sound of the scene's sound controller (play or menu), if it has one.
void battleTouchSound();

// A challenge board number as the server sends it ("7"); 0 for anything that is no decimal
// integer from 1 to the last board.
int parseBattleBoard(const std::string& challIndex);

}  // namespace tw
