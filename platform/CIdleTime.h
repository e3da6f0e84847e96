#pragma once

#include "platform/IIdleTime.h"
#include "platform/KxPlatformGlobal.h"

#include <QtGlobal>

#include <functional>
#include <memory>

// On X11 the server's screen-saver extension knows the idle time of the whole desktop; elsewhere
// (Wayland, offscreen) only the input that reaches this application is seen.
class KXPLATFORM_EXPORT CIdleTime : public IIdleTime
{
public:
    enum class Mode { Auto, X11, ApplicationInput };

    // clockMs: a monotonic millisecond clock for the application-input mode (tests drive it).
    explicit CIdleTime(Mode mode = Mode::Auto, std::function<qint64()> clockMs = {});
    ~CIdleTime() override;

    qint64 idleMs() const override;
    // In the application-input mode: input now, on the mode's clock; on X11 nothing.
    void noteInput() override;
    // The mode in use after the constructor's checks.
    Mode mode() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
