#pragma once

#include <QWidget>

class CKxLineEdit;
class CKxPushButtonEx;

// The search row above a history page's view: the typed text (untrimmed; empty clears the
// filter) goes to the page on Return or a click of the search button.
class CKxHisSearchFrame : public QWidget
{
    Q_OBJECT
public:
    explicit CKxHisSearchFrame(QWidget *parent = nullptr);
    ~CKxHisSearchFrame() override;

    CKxLineEdit *searchEdit() const { return m_pSearchEdit; }
    CKxPushButtonEx *searchButton() const { return m_pSearchBtn; }

signals:
    void DoSearch(const QString &strSearch);

public slots:
    void SLOT_SearchEditReturn();
    void SLOT_SearchBtnClick();

private:
    CKxLineEdit *m_pSearchEdit = nullptr;
    CKxPushButtonEx *m_pSearchBtn = nullptr;
};
