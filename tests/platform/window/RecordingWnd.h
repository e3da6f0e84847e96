#pragma once

// A window that records every message its procedure gets, and a filter that can take queued
// messages before they reach it.
#include "platform/window/CDialog.h"
#include "platform/window/CWnd.h"

#include <QThread>

#include <functional>
#include <vector>

struct Recorded
{
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool uiThread = true;
};

template <class Base> class Recording : public Base
{
public:
    using Base::Base;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        messages.push_back({ message, wParam, lParam, QThread::currentThread() == uiThread });
        if (onMessage) {
            LRESULT answer = 0;
            if (onMessage(message, wParam, lParam, &answer))
                return answer;
        }
        return Base::WindowProc(message, wParam, lParam);
    }
    bool PreTranslateMessage(MSG *msg) override
    {
        pretranslated.push_back(msg->message);
        if (filter && filter(*msg))
            return true;
        return Base::PreTranslateMessage(msg);
    }
    void PostNcDestroy() override
    {
        if (onPostNcDestroy)
            onPostNcDestroy();
        Base::PostNcDestroy();
    }

    int count(UINT message) const
    {
        int n = 0;
        for (const Recorded &r : messages)
            n += r.message == message ? 1 : 0;
        return n;
    }
    // The messages of one number, in order.
    std::vector<Recorded> of(UINT message) const
    {
        std::vector<Recorded> out;
        for (const Recorded &r : messages) {
            if (r.message == message)
                out.push_back(r);
        }
        return out;
    }
    // Where the first of each number came, -1 for none.
    int indexOf(UINT message) const
    {
        for (size_t i = 0; i < messages.size(); ++i) {
            if (messages[i].message == message)
                return int(i);
        }
        return -1;
    }

    QThread *uiThread = QThread::currentThread();
    std::vector<Recorded> messages;
    std::vector<UINT> pretranslated;
    // Answers a message itself when it returns true.
    std::function<bool(UINT, WPARAM, LPARAM, LRESULT *)> onMessage;
    // Takes a queued message before the procedure.
    std::function<bool(const MSG &)> filter;
    std::function<void()> onPostNcDestroy;
};

using RecordingWnd = Recording<CWnd>;
using RecordingDialog = Recording<CDialog>;
