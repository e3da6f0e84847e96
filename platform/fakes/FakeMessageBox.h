#pragma once

#include "platform/IMessageBox.h"

#include <QList>
#include <QString>

// Records every box that would have been shown and answers with a set result.
class FakeMessageBox : public IMessageBox
{
public:
    struct Shown
    {
        QWidget *parent = nullptr;
        QString text;
        QString title;
        unsigned int style = 0;
    };

    int show(
        QWidget *parent, const QString &text, const QString &title, unsigned int style) override
    {
        m_shown.append({ parent, text, title, style });
        return answer;
    }

    int answer = IdOk;
    const QList<Shown> &shown() const { return m_shown; }

private:
    QList<Shown> m_shown;
};
