#pragma once

#include <QWidget>

// The widget the viewer engine's window is put into: the host window of the engine binding.
// It passes the keyboard focus on to the viewer window it holds.
class CKxVNCHostWindow : public QWidget
{
    Q_OBJECT
public:
    explicit CKxVNCHostWindow(QWidget *parent = nullptr);

protected:
    void focusInEvent(QFocusEvent *event) override;
};
