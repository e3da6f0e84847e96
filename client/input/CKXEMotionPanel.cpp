/*
 * Fills a grid with clickable pictures without blocking the GUI thread. A worker thread reads the
 * files in order, gives each existing one an index and queues its cell data under a mutex; a
 * repeating GUI-thread timer empties the queue and builds the cell widgets. The index alone fixes
 * a cell's row and column. The worker holds a raw pointer to its page, so it has to be joined
 * before the page goes or its list is loaded again. On custom pages the cells also carry their
 * file path, which deleting and moving the selected pictures relies on.
 */
#include "input/CKXEMotionPanel.h"

#include "controls/CKXClickLabel.h"
#include "controls/CKXEmotionLabel.h"
#include "controls/CKxMenu.h"
#include "foundation/ClientGlobals.h"
#include "input/CustomExpressions.h"
#include "input/InputLog.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QMovie>
#include <QPixmap>
#include <QSignalMapper>
#include <QTimer>

namespace {

constexpr int kBuiltInColumns = 14;
constexpr int kCustomColumns = 7;
constexpr int kCellBase = 32;
int g_drainInterval = 100;

int scaled(int size)
{
    return int(size * KxClient::uiFactor());
}

} // namespace

EmotionCellData *MakeEmotionCellData(const QString &path, int index)
{
    if (!QFileInfo::exists(path))
        return nullptr;
    auto *data = new EmotionCellData;
    data->index = index;
    data->filePath = path;
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    data->gif = dot >= 0 && path.mid(dot).toLower() == QLatin1String(".gif");
    // Only the first frame: a GIF plays from its file while the pointer is over the cell.
    QImageReader reader(path);
    data->still = reader.read();
    return data;
}

// Compares the two scale factors and lets the tighter side fill the box. For a 60x60 box and a
// 120x40 picture, 1.5 > 0.5, so the width becomes 60 and the height 40 * 60 / 120 = 20.
QSize FitImageSize(QSize box, QSize image)
{
    const int w = image.width();
    const int h = image.height();
    // An empty size would divide by zero below, so it is handed back as it is.
    if (w <= 0 || h <= 0)
        return image;
    const double W = box.width();
    const double H = box.height();
    QSize fitted;
    if (H / h > W / w)
        fitted = QSize(box.width(), int(h * W / w));
    else
        fitted = QSize(int(w * H / h), box.height());
    if (fitted.width() >= w && fitted.height() >= h)
        return image;
    return fitted;
}

// The worker keeps its own copy of the list, so the page may change m_files while the worker runs.
CLoadDataThread::CLoadDataThread(CKXEMotionPanel *page, const QStringList &files)
    : m_pPage(page)
    , m_files(files)
{
}

void CLoadDataThread::run()
{
    // Counts the files found, not the list positions: if the second of three is missing, the
    // others get indexes 0 and 1 and the grid has no gap.
    int count = 0;
    for (const QString &path : m_files) {
        if (EmotionCellData *data = MakeEmotionCellData(path, count)) {
            m_pPage->enqueue(data);
            ++count;
        }
        // Tested after the hand-over, so a stop request still lets the file in progress reach the
        // queue, where StopLoad deletes it after the join.
        if (!m_bRun.load())
            break;
    }
}

// A type other than Custom becomes BuiltIn. columns() reads that member, so it has to be set
// before the column count. No file is read until StartLoad.
CKXEMotionPanel::CKXEMotionPanel(const QStringList &files, int nExpressionType, QWidget *parent)
    : QTableWidget(parent)
    , m_files(files)
    , m_nExpressionType(nExpressionType == Custom ? Custom : BuiltIn)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setStyleSheet(QStringLiteral("selection-background-color:lightblue;"));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    horizontalHeader()->setVisible(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    verticalHeader()->setVisible(false);
    setColumnCount(columns());
    setFrameShape(QFrame::NoFrame);
    setShowGrid(true);
    m_pSelectMapper = new QSignalMapper(this);
    connect(
        m_pSelectMapper, &QSignalMapper::mappedString, this, &CKXEMotionPanel::SLOT_SelectEmotion);
}

CKXEMotionPanel::~CKXEMotionPanel()
{
    StopLoad();
    qDeleteAll(m_queue);
    m_queue.clear();
    delete m_pSelectMapper;
    m_pSelectMapper = nullptr;
    delete m_pMoveMapper;
    m_pMoveMapper = nullptr;
}

int CKXEMotionPanel::columns() const
{
    return m_nExpressionType == Custom ? kCustomColumns : kBuiltInColumns;
}

int CKXEMotionPanel::drainInterval()
{
    return g_drainInterval;
}

void CKXEMotionPanel::setDrainInterval(int milliseconds)
{
    g_drainInterval = qMax(0, milliseconds);
}

int CKXEMotionPanel::queuedCells() const
{
    QMutexLocker lock(&m_queueMutex);
    return m_queue.size();
}

void CKXEMotionPanel::StartLoad()
{
    if (m_bLoadStarted)
        return;
    m_bLoadStarted = true;
    // Both page types get the same size, as 14 columns of 32 equal 7 columns of 64. At factor 1
    // this is 461 by 202.
    setFixedSize(kBuiltInColumns * scaled(kCellBase) + 13, 6 * scaled(kCellBase) + scaled(10));
    m_pLoader = new CLoadDataThread(this, m_files);
    ++m_nLoaderStarts;
    m_pLoader->start(QThread::InheritPriority);
    m_pDrainTimer = new QTimer;
    connect(m_pDrainTimer, &QTimer::timeout, this, &CKXEMotionPanel::SLOT_TimerFinish);
    m_pDrainTimer->start(g_drainInterval);
}

// Joins the worker first, so it can append nothing once the queue is cleared. m_bLoadStarted stays
// set, so StartLoad does nothing afterwards unless Reload clears the flag.
void CKXEMotionPanel::StopLoad()
{
    if (m_pLoader) {
        m_pLoader->stopRunning();
        // The loader ends after the file it is reading and never waits for this thread.
        m_pLoader->wait();
        delete m_pLoader;
        m_pLoader = nullptr;
    }
    delete m_pDrainTimer;
    m_pDrainTimer = nullptr;
    QMutexLocker lock(&m_queueMutex);
    qDeleteAll(m_queue);
    m_queue.clear();
}

void CKXEMotionPanel::enqueue(EmotionCellData *data)
{
    QMutexLocker lock(&m_queueMutex);
    m_queue.append(data);
}

void CKXEMotionPanel::SLOT_TimerFinish()
{
    for (;;) {
        EmotionCellData *data = nullptr;
        {
            // The lock covers just the removal, so the worker can append while the slower widget
            // building goes on.
            QMutexLocker lock(&m_queueMutex);
            if (!m_queue.isEmpty())
                data = m_queue.takeFirst();
        }
        if (!data)
            return;
        AddCell(data);
        delete data;
    }
}

void CKXEMotionPanel::AddCell(EmotionCellData *data)
{
    const bool custom = m_nExpressionType == Custom;
    const int cell = custom ? 2 * scaled(kCellBase) : scaled(kCellBase);
    const int picture = custom ? 2 * scaled(kCellBase) - scaled(4) : scaled(24);

    auto *widget = new CKXClickLabel(nullptr);
    widget->setFixedSize(cell, cell);
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *label = new CKXEmotionLabel(picture, picture);
    if (data->gif)
        label->SetMovie(new QMovie(data->filePath, QByteArray()));
    label->SetPixmap(new QPixmap(QPixmap::fromImage(data->still)));
    label->setStyleSheet(QStringLiteral("QLabel { background-color: rgb(255,255,255);}"));
    // The label stretches its contents, so it must have the picture's proportions itself: a 120x40
    // still gets a 60x20 label at factor 1. A null still has no size to fit and keeps the label as
    // built.
    if (custom && !data->still.isNull())
        label->setFixedSize(FitImageSize(QSize(picture, picture), data->still.size()));
    label->setScaledContents(true);
    layout->addWidget(label, 0, Qt::AlignCenter);

    // Index 16 lands in row 1, column 2 with 14 columns, and in row 2, column 2 with 7.
    const int row = data->index / columns();
    const int column = data->index % columns();
    if (column == 0 && row >= rowCount())
        insertRow(row);
    // A cell appended behind a missing file may start a row of its own.
    if (row >= rowCount())
        setRowCount(row + 1);
    setCellWidget(row, column, widget);
    // Built-in cells get no item, so selectedPaths() finds nothing on those pages.
    if (custom) {
        auto *item = new QTableWidgetItem(QString());
        item->setData(Qt::UserRole, data->filePath);
        setItem(row, column, item);
    }
    // A click reaches SLOT_SelectEmotion through this mapping, which cellPath() also searches
    // backwards.
    m_pSelectMapper->setMapping(widget, data->filePath);
    connect(widget, &CKXClickLabel::clicked, m_pSelectMapper,
        static_cast<void (QSignalMapper::*)()>(&QSignalMapper::map));
}

QString CKXEMotionPanel::cellPath(int row, int column) const
{
    if (QTableWidgetItem *it = item(row, column))
        return it->data(Qt::UserRole).toString();
    QWidget *widget = cellWidget(row, column);
    if (!widget)
        return QString();
    for (const QString &path : m_files) {
        if (m_pSelectMapper->mapping(path) == widget)
            return path;
    }
    return QString();
}

// Clears the grid, then drops the old list's worker and queued cells before the new worker starts.
// The drain timer runs on this same thread, so it cannot add an old cell between these steps.
void CKXEMotionPanel::Reload(const QStringList &files)
{
    m_files = files;
    reset();
    setRowCount(0);
    StopLoad();
    // StartLoad returns at once while this is set.
    m_bLoadStarted = false;
    StartLoad();
}

void CKXEMotionPanel::AddExpressionFile(const QString &path)
{
    // Before loading starts, adding to the list is enough, because StartLoad reads it later.
    // Afterwards the cell is built here, since the worker has its own copy of the list.
    if (m_bLoadStarted) {
        if (EmotionCellData *data = MakeEmotionCellData(path, m_files.size())) {
            AddCell(data);
            delete data;
        }
    }
    m_files.append(path);
}

QStringList CKXEMotionPanel::selectedPaths() const
{
    QStringList paths;
    for (QTableWidgetItem *it : selectedItems()) {
        const QString path = it->data(Qt::UserRole).toString();
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

void CKXEMotionPanel::DeleteSelected()
{
    const QStringList paths = selectedPaths();
    if (paths.isEmpty())
        return;
    for (const QString &path : paths) {
        if (!QFile::remove(path))
            qCWarning(lcKxInput) << "expression page: cannot delete" << path;
    }
    // Judged by what is on disk, so a file that could not be deleted keeps its cell.
    QStringList kept;
    for (const QString &path : qAsConst(m_files)) {
        if (QFileInfo::exists(path))
            kept.append(path);
    }
    Reload(kept);
}

void CKXEMotionPanel::SLOT_DeleteAction()
{
    DeleteSelected();
}

void CKXEMotionPanel::buildContextMenu()
{
    const QString background
        = KxClient::skinPath(QStringLiteral(":/Menu"), QStringLiteral("/menu/menu2.png"));
    m_pContextMenu = new CKxMenu(this);
    m_pContextMenu->setBgImage(background);
    m_pDeleteAction
        = m_pContextMenu->addAction(kxexpressions::text("IDS_CHAT_HISTORY_DIALOG_DELETE"));
    connect(m_pDeleteAction, &QAction::triggered, this, &CKXEMotionPanel::SLOT_DeleteAction);
    m_pMoveMenu = new CKxMenu(m_pContextMenu);
    m_pMoveMenu->setTitle(kxexpressions::text("IDS_MOVE_TO"));
    m_pMoveMenu->setBgImage(background);
    m_pContextMenu->addMenu(m_pMoveMenu);
    m_pMoveMapper = new QSignalMapper;
    connect(
        m_pMoveMapper, &QSignalMapper::mappedString, this, &CKXEMotionPanel::actionMoveExpression);
}

void CKXEMotionPanel::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_nExpressionType != Custom) {
        event->ignore();
        return;
    }
    if (!m_pContextMenu)
        buildContextMenu();
    QString root;
    QStringList groups;
    getCustomExpressionGroups(root, groups);
    for (QAction *action : m_pMoveMenu->actions())
        m_pMoveMapper->removeMappings(action);
    m_pMoveMenu->clear();
    // With fewer than two groups there is nowhere else to move to.
    if (groups.size() < 2) {
        m_pMoveMenu->setEnabled(false);
    } else {
        m_pMoveMenu->setEnabled(true);
        for (const QString &group : qAsConst(groups)) {
            // The page's own folder, not its shown name (the favourites' name is translated).
            if (group == m_strGroupFolder)
                continue;
            QAction *action = m_pMoveMenu->addAction(group);
            m_pMoveMapper->setMapping(action, group);
            connect(action, &QAction::triggered, m_pMoveMapper,
                static_cast<void (QSignalMapper::*)()>(&QSignalMapper::map));
        }
    }
    m_pContextMenu->move(QCursor::pos());
    m_pContextMenu->show();
    event->accept();
}

void CKXEMotionPanel::actionMoveExpression(const QString &group)
{
    // The name becomes part of a path, so a rejected one must stop here.
    if (!kxexpressions::isPlainGroupName(group))
        return;
    const QStringList paths = selectedPaths();
    if (paths.isEmpty())
        return;
    const QString target = getCustomExpressionRoot() + QLatin1Char('/') + group + QLatin1Char('/');
    for (const QString &source : paths) {
        const QString destination = target + QFileInfo(source).fileName();
        // copy() does not overwrite: if the target folder has a file of that name, it fails and
        // the source stays. The source is removed only after a successful copy.
        if (QFile::copy(source, destination)) {
            if (!QFile::remove(source))
                qCWarning(lcKxInput) << "expression page: moved but cannot remove" << source;
        } else {
            qCWarning(lcKxInput) << "expression page: cannot move" << source << "to" << target;
        }
    }
    // Sent even when some files could not be moved; the grid and m_files are not changed here.
    emit eventReFlash(group);
    emit eventReFlash(m_strGroupFolder);
}

void CKXEMotionPanel::SLOT_SelectEmotion(const QString &strFilePath)
{
    if (!m_bManageMode)
        emit EmotionSelected(strFilePath, m_nExpressionType);
}
