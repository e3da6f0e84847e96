#pragma once

#include <QString>

class CKxDialog;
class QWidget;

// The Yes/No question of the conversation windows (closing with running transfers, dismissing
// or leaving a team): a modal box of 344 x 178 times the UI factor titled with the notice
// title, registered with the main window's dialog registry while it runs when there is a main
// window (so that sign-out closes it). True exactly for Yes; No, Cancel and the title bar's
// close button are all no. GUI thread.
bool ShowQuestionBox(QWidget *parent, const QString &question);

// Sets both the native title and the frameless dialog's own title to the product's display
// title.
void setProductWindowTitle(CKxDialog *dialog);
