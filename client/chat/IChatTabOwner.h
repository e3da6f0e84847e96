#pragma once

// What the side-area tab strip asks of the chat window that owns it before a tab closes. The
// chat window passes itself; tests pass their own.
class IChatTabOwner
{
public:
    virtual ~IChatTabOwner() = default;
    // False keeps the tab open (a transfer or remote help still running, the user said no).
    virtual bool CanCloseTab(int key) = 0;
};
