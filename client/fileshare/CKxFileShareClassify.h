#pragma once

#include <QImage>
#include <QMap>
#include <QString>
#include <QWidget>

class CKxCommonController;
class CKxInputEdit;
class CKxLabel;
class CKxTreelist;
class QModelIndex;
class QTimer;

// The right-hand pane of the shared-files panel: a name search and the six file classes with
// their counts. Each class choice and each finished search (500 ms after the last change) is
// reported with classifyClick; the panel filters.
class CKxFileShareClassify : public QWidget
{
    Q_OBJECT
public:
    struct ClassEntry
    {
        QString text;
        int type = 0;
        QImage *normal = nullptr;
        QImage *hover = nullptr;
    };

    explicit CKxFileShareClassify(QWidget *parent = nullptr);
    ~CKxFileShareClassify() override;

    void UpdateCounts(const QMap<int, int> &counts);
    int CurrentClassType() const;
    void RetranslateUi();

    CKxInputEdit *searchBox() const { return m_pSearchEdit; }
    CKxTreelist *classList() const { return m_pClassList; }
    bool isSearchPending() const { return m_pSearchTimer != nullptr; }
    // The search delay (500 ms); tests shorten it.
    void setSearchDelayMs(int ms) { m_nSearchDelayMs = ms; }

signals:
    void classifyClick(int type, const QString &key);

public slots:
    void listClick(const QModelIndex &index);
    void listLoadFinish();
    void OnEditChanged(const QString &text);
    void OnTimerStartSearch();

protected:
    void changeEvent(QEvent *event) override;

private:
    void BuildClassTable();
    void FillClassList();

    CKxTreelist *m_pClassList = nullptr;
    CKxCommonController *m_pController = nullptr;
    CKxLabel *m_pSearchCaption = nullptr;
    CKxLabel *m_pClassCaption = nullptr;
    CKxInputEdit *m_pSearchEdit = nullptr;
    QMap<int, ClassEntry> m_classTable;
    QTimer *m_pSearchTimer = nullptr;
    int m_nSearchDelayMs = 500;
};
