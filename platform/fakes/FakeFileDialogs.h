#pragma once

#include "platform/IFileDialogs.h"

#include <QDialog>
#include <QList>

// Answers file dialogs from a script. Each request is recorded; the dialog handed to the hooks is
// a plain QDialog that lives for the call.
class FakeFileDialogs : public IFileDialogs
{
public:
    // Called while the dialog is "open": fills chosen and returns whether the user chose.
    using Answer = std::function<bool(const FileDialogRequest &, QStringList &, QDialog *)>;

    bool exec(const FileDialogRequest &request, QStringList &chosen, const DialogHook &opened,
        const DialogHook &closed) override
    {
        m_requests.append(request);
        QDialog dialog(request.owner);
        if (opened)
            opened(&dialog);
        const bool accepted = m_answer ? m_answer(request, chosen, &dialog) : false;
        if (closed)
            closed(&dialog);
        return accepted;
    }

    void setAnswer(Answer answer) { m_answer = std::move(answer); }
    // Every dialog returns these paths (or is cancelled when they are empty).
    void choose(const QStringList &paths)
    {
        m_answer = [paths](const FileDialogRequest &, QStringList &chosen, QDialog *) {
            chosen = paths;
            return !paths.isEmpty();
        };
    }
    const QList<FileDialogRequest> &requests() const { return m_requests; }

private:
    Answer m_answer;
    QList<FileDialogRequest> m_requests;
};
