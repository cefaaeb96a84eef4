#pragma once
#include <string>

#include "engine/Controller.h"
#include "engine/Math.h"
#include "engine/Node.h"

namespace tw {

class AvatarLoader;

// One row of a ranking list: rank, avatar, name and cups of one ranked player. Its parts are
// the row's descendants named after the row ("weeklyRow3Rank", "…Name", "…Cups", "…Avatar"),
// or the names in props "rankTxt", "usernameTxt", "cupsTxt", "avatar". Props "topColor" is the
// name colour of the first three places.
class RankRecordUI : public Controller {
public:
    // The green mark after the player's own name; it stays markup, the name never is.
    static constexpr const char* kYouMark = " <color=#4BFF04FF>(You)</color>";

    Node* rankTxt = nullptr;
    Node* usernameTxt = nullptr;
    Node* cupsTxt = nullptr;
    AvatarLoader* avatar = nullptr;
    Color topColor{0xFF, 0xC1, 0x07, 0xFF};

    std::string _my_user_id;
    std::string _my_avatar_url = "0";

    // Fills and shows the row. Rank 0 reads "#1" (the legendary list).
    void setInfo(int _rank, const std::string& _avatar_url, const std::string& _username, int _cups,
                 const std::string& _user_id);

    void awake() override;
    void start() override;

private:
    void _loadAvatar();

    Color _sceneNameColor{};
    bool _hasInfo = false;
};

}  // namespace tw
