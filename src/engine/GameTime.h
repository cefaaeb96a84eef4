#pragma once
#include <cstdint>

namespace tw {

// The clocks of the main loop. The global time scale multiplies game time: 0 freezes the
// scaled timers, animations and update dt; 1 runs them.
class GameTime {
public:
    float timeScale() const { return _scale; }
    void setTimeScale(float s) { _scale = s < 0 ? 0 : s; }
    double time() const { return _time; }                  // game seconds since start
    double unscaledTime() const { return _unscaledTime; }  // real seconds since start
    float deltaTime() const { return _dt; }                // of the current frame, scaled
    float unscaledDeltaTime() const { return _unscaledDt; }
    uint64_t frameCount() const { return _frames; }

    // Engine side.
    void beginFrame(float realDt) {
        _unscaledDt = realDt;
        _dt = realDt * _scale;
        _time += _dt;
        _unscaledTime += realDt;
        ++_frames;
    }

private:
    float _scale = 1, _dt = 0, _unscaledDt = 0;
    double _time = 0, _unscaledTime = 0;
    uint64_t _frames = 0;
};

}  // namespace tw
