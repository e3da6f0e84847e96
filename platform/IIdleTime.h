#pragma once

#include "platform/KxPlatformGlobal.h"

#include <QtGlobal>

#include <functional>
#include <memory>

// How long the user has not touched keyboard or mouse.
class KXPLATFORM_EXPORT IIdleTime
{
public:
    virtual ~IIdleTime();
    virtual qint64 idleMs() const = 0;
};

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
    // The mode in use after the constructor's checks.
    Mode mode() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
