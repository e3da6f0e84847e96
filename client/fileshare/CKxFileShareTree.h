#pragma once

#include <QStandardItem>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <functional>

class GroupShareFileInfo;

// One shared file of the list: its record (the fetcher's, not owned) and where a finished
// download of it lies.
class CKxFileShareTreeItem : public QStandardItem
{
public:
    explicit CKxFileShareTreeItem(GroupShareFileInfo *record = nullptr);
    void SetLocalFilePath(const QString &path);
    QString GetLocalFilePath() const { return m_strLocalFilePath; }
    bool IsDownloaded() const { return m_bDownloaded; }
    GroupShareFileInfo *GetRecord() const { return m_pRecord; }
    bool IsChecked() const { return checkState() == Qt::Checked; }

private:
    bool m_bDownloaded = false;
    QString m_strLocalFilePath;
    GroupShareFileInfo *m_pRecord;
};

// The rows of the list: all 62 high, none selectable or editable by Qt itself; keeps the checked
// count and who may delete which file.
class CKxFileShareModel : public QStandardItemModel
{
    Q_OBJECT
public:
    explicit CKxFileShareModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void SetPermission(const QString &ownId, bool mayDeleteAll);
    bool CanDelete(const CKxFileShareTreeItem *item) const;
    int GetCheckedItems(QList<CKxFileShareTreeItem *> &items) const;
    int CountDeletableChecked() const;
    CKxFileShareTreeItem *FindItemByTaskId(const QString &taskId) const;
    CKxFileShareTreeItem *itemAt(int row) const;
    void CheckAll();
    void UncheckAll();

    bool m_bSelecting = false;
    int m_nCheckedCount = 0;

private:
    QString m_strOwnId;
    bool m_bMayDeleteAll = false;
};

// Paints a row: hover, lines, check box, icon, name, size, uploader, date, days left, and the
// download (or open) and delete buttons.
class CKxFileShareDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    void PaintRow(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    static QRect GetCheckBoxRect(const QRect &row);
    static QRect GetDownloadButtonRect(const QRect &row);
    static QRect GetDeleteButtonRect(const QRect &row);
    static void DrawImageCentered(QPainter *painter, const QRect &rect, const QImage &image);
    // Days left of a file that expires at expire (seconds since 1970) at now: whole days, one
    // more when the rest is above 1800 s; 0 once it has expired.
    static int DaysLeft(qint64 expire, qint64 now);
    // The uploader as shown: up to its last '@'.
    static QString UploaderText(const QString &account);
    // The current time in seconds since 1970; tests pass their own clock.
    static void setClock(std::function<qint64()> secondsNow);
    static qint64 now();
};

// The list of a group's shared files, with its own check box, download / open and delete
// buttons in every row. Opens downloaded files itself (through the desktop's shell-open; a program
// or launcher is only shown in the file manager).
class CKxFileShareTree : public QTreeView
{
    Q_OBJECT
public:
    explicit CKxFileShareTree(QWidget *parent = nullptr);

    CKxFileShareModel *fileModel() const;
    void SelectAll();
    void ClearChecks();
    void RefreshAllRows();
    void OpenLocalFile(const QString &path);

signals:
    void CheckClicked(const QModelIndex &index);
    void DownloadClicked(const QModelIndex &index);
    void DeleteClicked(const QModelIndex &index);

public slots:
    void OnCheckClicked(const QModelIndex &index);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
