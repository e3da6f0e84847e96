/*
 * Builds the side panel that filters shared files by a search text and one of six file classes.
 * The class table, filled once, supplies the list rows through the controller and later translates
 * a row back into its type. A click on a row reports at once, typing reports after a pause, and
 * both end in the classifyClick signal with type and text. The first row is selected when the list
 * has loaded, so that typing has a class to search in. The panel does no searching itself; counts
 * come in through UpdateCounts.
 */
#include "fileshare/CKxFileShareClassify.h"

#include "fileshare/FileShareUi.h"

#include "controls/CKxLabel.h"
#include "controls/CKxTreelist.h"
#include "foundation/CImageCache.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "mainwindow/CBasicControllerItem.h"
#include "mainwindow/CCommonItemData.h"
#include "mainwindow/CKxCommonController.h"
#include "mainwindow/CKxInputEdit.h"
#include "mainwindow/TreeListHelpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using KxFileShareUi::px;
using KxFileShareUi::tr_;

constexpr int kListKind = 30;
constexpr int kSearchEditKind = 7;

} // namespace

CKxFileShareClassify::CKxFileShareClassify(QWidget *parent)
    : QWidget(parent)
{
    setFixedWidth(px(195));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *background = new QWidget(this);
    background->setStyleSheet(
        QStringLiteral("QWidget{background-color:%1;}").arg(CSkinStyle::getBackgroundColor()));
    outer->addWidget(background);

    auto *row = new QHBoxLayout(background);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(createSeparatorLine(false, QStringLiteral("#e6e8eb"), background));
    auto *column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    row->addLayout(column);

    auto *upper = new QWidget(background);
    auto *upperLayout = new QVBoxLayout(upper);
    upperLayout->setSpacing(0);
    upperLayout->setContentsMargins(px(11), 0, 0, 0);
    upperLayout->addSpacing(px(6));
    m_pSearchCaption = new CKxLabel(upper);
    m_pSearchCaption->SetTextColorAndSize(QStringLiteral("rgb(0,0,0)"), px(14), false);
    m_pSearchCaption->SetStyleToControl();
    upperLayout->addWidget(m_pSearchCaption);
    upperLayout->addSpacing(px(8));
    auto *editBox = new QHBoxLayout();
    editBox->setContentsMargins(px(4), 0, px(15), 0);
    m_pSearchEdit = new CKxInputEdit(upper, kSearchEditKind);
    connect(m_pSearchEdit, &QLineEdit::textChanged, this, &CKxFileShareClassify::OnEditChanged);
    editBox->addWidget(m_pSearchEdit);
    upperLayout->addLayout(editBox);
    upperLayout->addSpacing(px(38));
    m_pClassCaption = new CKxLabel(upper);
    m_pClassCaption->SetTextColorAndSize(QStringLiteral("rgb(0,0,0)"), px(14), false);
    m_pClassCaption->SetStyleToControl();
    upperLayout->addWidget(m_pClassCaption);
    upperLayout->addSpacing(px(6));
    column->addWidget(upper);

    m_pClassList = new CKxTreelist(background);
    m_pClassList->setStyleSheet(QStringLiteral("QTreeView{background-color:rgba(0,0,0,0);}"));
    connect(m_pClassList, &CKxTreelist::mouseRelease, this, &CKxFileShareClassify::listClick);
    column->addWidget(m_pClassList, 1);
    m_pController = new CKxCommonController(kListKind);
    m_pController->setTreelist(m_pClassList);
    // Connected before FillClassList adds rows, so a finished signal raised while they load is not
    // missed.
    connect(
        m_pController, &CKxBasicController::finished, this, &CKxFileShareClassify::listLoadFinish);

    // The table must exist before the list is filled from it.
    BuildClassTable();
    FillClassList();
    RetranslateUi();
}

CKxFileShareClassify::~CKxFileShareClassify()
{
    // The controller was created without a parent, so it is deleted by hand. The tree is a child
    // widget and is destroyed later, so it still exists at this point.
    delete m_pController;
}

void CKxFileShareClassify::BuildClassTable()
{
    if (!m_classTable.isEmpty())
        return;
    // The position in this array is the type number, from 0 for all files to 5 for other files.
    static const char *const keys[]
        = { "IDS_SEARCH_HISTORY_RANGE_ALL", "IDS_FILESHARE_FILETYPE_IMAGE",
              "IDS_FILESHARE_FILETYPE_DOCUMENT", "IDS_FILESHARE_FILETYPE_VIDEO",
              "IDS_FILESHARE_FILETYPE_MUSIC", "IDS_FILESHARE_FILETYPE_OTHER" };
    CImageCache *images = KxClient::imageCache();
    for (int type = 0; type < 6; ++type) {
        ClassEntry entry;
        entry.text = tr_(keys[type]);
        entry.type = type;
        // Each type has two neighbouring images, normal then hover: type 3 uses 80 and 81. Without
        // an image cache both stay null.
        entry.normal = images ? images->getImage(74 + 2 * type) : nullptr;
        entry.hover = images ? images->getImage(75 + 2 * type) : nullptr;
        m_classTable.insert(type, entry);
    }
}

// Clicks are resolved by row number, so the rows must stand in type order: row 3 has to be type 3.
void CKxFileShareClassify::FillClassList()
{
    for (auto it = m_classTable.cbegin(); it != m_classTable.cend(); ++it) {
        auto *data = new CCommonItemData();
        // The type as decimal text is the row's id; UpdateCounts builds the same text to address
        // the row.
        data->m_id = QString::number(it.value().type);
        data->m_name = it.value().text;
        data->m_headPhoto = it.value().normal;
        data->m_secondHeadPhoto = it.value().hover;
        m_pController->addItem(data, -1);
    }
}

// The constructor calls this too, because the captions are created without text.
void CKxFileShareClassify::RetranslateUi()
{
    m_pSearchCaption->setText(tr_("IDS_FILESHARE_FILE_SEARCH"));
    m_pClassCaption->setText(tr_("IDS_FILESHARE_SORT_BY_FILETYPE"));
}

void CKxFileShareClassify::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        RetranslateUi();
}

// Gives -1 when no row is current or the row has no table entry; OnTimerStartSearch then sends
// nothing.
int CKxFileShareClassify::CurrentClassType() const
{
    const QModelIndex current = m_pClassList->currentIndex();
    if (!current.isValid() || !m_classTable.contains(current.row()))
        return -1;
    return m_classTable.value(current.row()).type;
}

void CKxFileShareClassify::listClick(const QModelIndex &index)
{
    if (!index.isValid() || !m_classTable.contains(index.row()))
        return;
    // The search text goes along, so changing the class keeps the current search.
    emit classifyClick(m_classTable.value(index.row()).type, m_pSearchEdit->text());
}

// Selects the first row, the class for all files. No classifyClick is emitted here, so loading the
// list does not itself start a search.
void CKxFileShareClassify::listLoadFinish()
{
    QAbstractItemModel *model = m_pClassList->model();
    if (model && model->rowCount() > 0)
        m_pClassList->setCurrentIndex(model->index(0, 0));
}

// Each change drops the waiting timer and starts a new one, so a burst of typing leads to one
// search, m_nSearchDelayMs after the last change.
void CKxFileShareClassify::OnEditChanged(const QString &)
{
    if (m_pSearchTimer) {
        m_pSearchTimer->stop();
        // Immediate deletion is possible because this slot is run by the edit field, not by the
        // timer's own signal.
        delete m_pSearchTimer;
    }
    m_pSearchTimer = new QTimer(this);
    connect(m_pSearchTimer, &QTimer::timeout, this, &CKxFileShareClassify::OnTimerStartSearch);
    m_pSearchTimer->start(m_nSearchDelayMs);
}

void CKxFileShareClassify::OnTimerStartSearch()
{
    if (m_pSearchTimer) {
        // A QTimer repeats by default, so it has to be stopped for a single search.
        m_pSearchTimer->stop();
        // This slot runs inside the timer's timeout signal, so the object must outlive the call;
        // deletion waits for the event loop.
        m_pSearchTimer->deleteLater();
        // Otherwise the next OnEditChanged would stop and delete a timer that is already gone.
        m_pSearchTimer = nullptr;
    }
    // Surrounding blanks are dropped, so a field holding only spaces searches with an empty key.
    const QString key = m_pSearchEdit->text().trimmed();
    const int type = CurrentClassType();
    if (type != -1)
        emit classifyClick(type, key);
}

// Shows the number of files behind each class name. Classes absent from counts are not touched and
// keep their present text.
void CKxFileShareClassify::UpdateCounts(const QMap<int, int> &counts)
{
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        CBasicControllerItem record;
        record.m_jid = QString::number(it.key());
        // The name is built afresh from the table's plain text, so repeated updates replace the
        // number instead of adding another: a count of 12 for type 1 gives the image class name
        // followed by " (12)".
        if (m_classTable.contains(it.key()))
            record.m_name = m_classTable.value(it.key()).text + QStringLiteral(" (")
                + QString::number(it.value()) + QStringLiteral(")");
        m_pController->updateItemName(&record);
    }
}
