#pragma once

#include <QImage>
#include <QMutex>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QThread>

#include <atomic>

class CKXEMotionPanel;
class CKxMenu;
class QAction;
class QSignalMapper;
class QTimer;

// One cell on its way from the loader to the grid. The loader decodes the still picture into an
// image (a pixmap belongs to the GUI thread); the cell makes its pixmap, and a GIF's movie, on
// the GUI thread.
struct EmotionCellData
{
    int index = 0; // row = index / columns, column = index % columns
    QString filePath;
    QImage still; // the first frame; null for a file that exists but cannot be read
    bool gif = false; // the suffix is ".gif": the cell plays it while the pointer is over it
};

// The cell data of an existing file, or null; the caller owns it. Any thread.
EmotionCellData *MakeEmotionCellData(const QString &path, int index);
// A picture of `image` size fitted into `box` keeping its proportions, never enlarged.
QSize FitImageSize(QSize box, QSize image);

// The worker that reads a page's pictures one by one and queues their cells.
class CLoadDataThread : public QThread
{
    Q_OBJECT
public:
    CLoadDataThread(CKXEMotionPanel *page, const QStringList &files);
    // Ends the run after the file it is reading; any thread.
    void stopRunning() { m_bRun.store(false); }

protected:
    void run() override;

private:
    CKXEMotionPanel *m_pPage;
    const QStringList m_files;
    std::atomic<bool> m_bRun { true };
};

// One page of the expression picker: a grid of clickable cells, filled once on first showing by
// a loader thread whose cells a timer moves into the grid. Type 0 shows emoji (14 columns of
// 32-pixel cells), type 1 a custom-expression group (7 columns of 64-pixel cells, with a menu
// that deletes or moves the selected pictures). GUI thread, apart from the queue.
class CKXEMotionPanel : public QTableWidget
{
    Q_OBJECT
public:
    enum ExpressionType { BuiltIn = 0, Custom = 1 };

    CKXEMotionPanel(const QStringList &files, int nExpressionType, QWidget *parent = nullptr);
    ~CKXEMotionPanel() override;

    void SetGroupName(const QString &name) { m_strGroupName = name; }
    QString GetGroupName() const { return m_strGroupName; }
    // Starts filling the grid; later calls do nothing until a reload.
    void StartLoad();
    // Stops and joins the loader, drops the timer and the cells not yet in the grid.
    void StopLoad();
    // Fills the grid from scratch with another list.
    void Reload(const QStringList &files);
    // Appends one picture, shown at once when the page has started loading.
    void AddExpressionFile(const QString &path);
    // Deletes the files of the selected cells and fills the grid again.
    void DeleteSelected();

    int expressionType() const { return m_nExpressionType; }
    int columns() const;
    QStringList fileList() const { return m_files; }
    bool isLoadStarted() const { return m_bLoadStarted; }
    // The loader runs (it has not finished its list).
    bool isLoaderRunning() const { return m_pLoader && !m_pLoader->isFinished(); }
    // Loaders started since construction.
    int loaderStarts() const { return m_nLoaderStarts; }
    // Cells still queued for the grid.
    int queuedCells() const;
    // Null until the first context menu.
    CKxMenu *contextMenu() const { return m_pContextMenu; }
    CKxMenu *moveMenu() const { return m_pMoveMenu; }
    // The path a cell shows, empty for a cell without one.
    QString cellPath(int row, int column) const;

    // The period of the timer that moves queued cells into the grid (100 ms; a benchmark sets
    // 0). GUI thread.
    static int drainInterval();
    static void setDrainInterval(int milliseconds);

    // While set, a click only selects a cell. The picker's page frame sets it.
    bool m_bManageMode = false;
    // The group folder a custom page shows; the picker's.
    QString m_strGroupFolder;

signals:
    void EmotionSelected(const QString &strPath, int nExpressionType);
    void eventReFlash(const QString &strGroup);

public slots:
    void SLOT_SelectEmotion(const QString &strFilePath);
    void SLOT_TimerFinish();
    void SLOT_DeleteAction();
    void actionMoveExpression(const QString &group);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    friend class CLoadDataThread;
    // The loader's hand-over; any thread.
    void enqueue(EmotionCellData *data);
    void AddCell(EmotionCellData *data);
    void buildContextMenu();
    QStringList selectedPaths() const;

    QSignalMapper *m_pSelectMapper = nullptr;
    CKxMenu *m_pContextMenu = nullptr;
    CKxMenu *m_pMoveMenu = nullptr;
    QAction *m_pDeleteAction = nullptr;
    bool m_bLoadStarted = false;
    QStringList m_files;
    QSignalMapper *m_pMoveMapper = nullptr;
    QTimer *m_pDrainTimer = nullptr;
    CLoadDataThread *m_pLoader = nullptr;
    mutable QMutex m_queueMutex;
    QList<EmotionCellData *> m_queue;
    int m_nExpressionType = BuiltIn;
    QString m_strGroupName;
    int m_nLoaderStarts = 0;
};
