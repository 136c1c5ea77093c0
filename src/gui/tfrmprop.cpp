#include "gui/tfrmprop.h"

#include "gui/messagebox.h"
#include "entrytags/tagtextfit.h"
#include "gui/elidedlabel.h"
#include "session/convertersession.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace kelvora {

namespace {

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }
std::string Utf8(const QString& text) { return text.toStdString(); }

// The file's type icon from the desktop's icon theme, the style's file icon
// when the theme has none.
QIcon TypeIcon(const QString& path, const QStyle* style) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    QIcon fallback = QIcon::fromTheme(QStringLiteral("audio-x-generic"), style->standardIcon(QStyle::SP_FileIcon));
    return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), fallback));
}

} // namespace

Tfrmprop::Tfrmprop(ConverterSession& session, QWidget* parent) : QDialog(parent), session_(session) {
    setObjectName(QStringLiteral("frmprop"));
    setWindowTitle(tr("Property"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ShowError = [this](const QString& message) { ShowMessage(this, MessageKind::Error, message); };
    AskQuestion = [this](const QString& question) {
        return QMessageBox::question(this, tr("Property"), question) == QMessageBox::Yes;
    };

    sPageControl1 = new QTabWidget(this);
    sPageControl1->setObjectName(QStringLiteral("sPageControl1"));

    // "General": the icon above the six captions and their values.
    sTabSheet1 = new QWidget(sPageControl1);
    sTabSheet1->setObjectName(QStringLiteral("sTabSheet1"));
    Image1 = new QLabel(sTabSheet1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(32, 32);
    lname = new ElidedLabel(sTabSheet1);
    ltype = new QLabel(sTabSheet1);
    lpath = new ElidedLabel(sTabSheet1);
    ltime = new QLabel(sTabSheet1);
    lsize = new QLabel(sTabSheet1);
    linfo = new QLabel(sTabSheet1);
    linfo->setWordWrap(true);
    linfo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* general = new QGridLayout(sTabSheet1);
    general->setVerticalSpacing(8);
    general->addWidget(Image1, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    const std::pair<const char*, QLabel*> facts[] = {
        {QT_TR_NOOP("File Name:"), lname}, {QT_TR_NOOP("File Type:"), ltype}, {QT_TR_NOOP("File Path:"), lpath},
        {QT_TR_NOOP("File Length:"), ltime}, {QT_TR_NOOP("File Size:"), lsize}, {QT_TR_NOOP("File Info:"), linfo},
    };
    const char* names[] = {"lname", "ltype", "lpath", "ltime", "lsize", "linfo"};
    int line = 1;
    for (const auto& [caption, value] : facts) {
        auto* label = new QLabel(tr(caption), sTabSheet1);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        value->setObjectName(QString::fromLatin1(names[line - 1]));
        value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        general->addWidget(label, line, 0);
        general->addWidget(value, line, 1);
        ++line;
    }
    general->setColumnStretch(1, 1);
    general->setRowStretch(line, 1);
    sPageControl1->addTab(sTabSheet1, tr("General"));

    // "Tag": the six values.
    tagsheet = new QWidget(sPageControl1);
    tagsheet->setObjectName(QStringLiteral("tagsheet"));
    etit = new QLineEdit(tagsheet);
    eart = new QLineEdit(tagsheet);
    ealb = new QLineEdit(tagsheet);
    eyear = new QLineEdit(tagsheet);
    gencom = new QComboBox(tagsheet);
    ecomment = new QPlainTextEdit(tagsheet);
    etit->setObjectName(QStringLiteral("etit"));
    eart->setObjectName(QStringLiteral("eart"));
    ealb->setObjectName(QStringLiteral("ealb"));
    eyear->setObjectName(QStringLiteral("eyear"));
    gencom->setObjectName(QStringLiteral("gencom"));
    ecomment->setObjectName(QStringLiteral("ecomment"));
    // A genre added while the program runs must not widen the dialog.
    gencom->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    gencom->setMinimumContentsLength(12);
    gencom->setMaxVisibleItems(16);
    gencom->setToolTip(tr("The genre: one of the standard genres, or the text the file carries"));
    ecomment->setTabChangesFocus(true);
    ecomment->setMinimumHeight(ecomment->fontMetrics().lineSpacing() * 2 + 12);
    eyear->setToolTip(tr("The year; an ID3v1 tag keeps only four characters"));
    auto* tags = new QGridLayout(tagsheet);
    tags->setVerticalSpacing(4);
    const std::pair<const char*, QWidget*> boxes[] = {
        {QT_TR_NOOP("Title:"), etit},  {QT_TR_NOOP("Artist:"), eart},   {QT_TR_NOOP("Album:"), ealb},
        {QT_TR_NOOP("Year:"), eyear}, {QT_TR_NOOP("Genre:"), gencom}, {QT_TR_NOOP("Comment:"), ecomment},
    };
    line = 0;
    for (const auto& [caption, box] : boxes) {
        auto* label = new QLabel(tr(caption), tagsheet);
        label->setBuddy(box);
        tags->addWidget(label, line, 0, box == ecomment ? Qt::AlignTop : Qt::Alignment());
        tags->addWidget(box, line, 1);
        ++line;
    }
    tags->setRowStretch(line - 1, 1);
    sPageControl1->addTab(tagsheet, tr("Tag"));

    sButton1 = new QPushButton(tr("&Ok"), this);
    sButton1->setObjectName(QStringLiteral("sButton1"));
    sButton1->setToolTip(tr("Close without writing the tag"));
    btnapp = new QPushButton(tr("&Apply"), this);
    btnapp->setObjectName(QStringLiteral("btnapp"));
    btnapp->setToolTip(tr("Write the tag values into the file and close"));
    connect(sButton1, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnapp, &QPushButton::clicked, this, &Tfrmprop::btnappClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(sButton1);
    buttons->addWidget(btnapp);
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(8, 8, 8, 8);
    form->setSpacing(6);
    form->addWidget(sPageControl1, 1);
    form->addLayout(buttons);
    setFixedSize(DesignWidth, DesignHeight);


    FormCreate();
}

void Tfrmprop::FormCreate() { SyncGenres(); }

// The box shows the session's genre list, which grows by the genre texts
// met while the program runs.
void Tfrmprop::SyncGenres() {
    const GenreList& genres = session_.Tags().Genres();
    for (int i = gencom->count(); i < genres.Count(); ++i) gencom->addItem(Text(genres.Item(i)));
}

bool Tfrmprop::FillFor(size_t row) {
    const FileList& list = session_.List();
    if (row >= list.Count() || !list.Row(row).Item) return false;
    const FileRow& entry = list.Row(row);
    const GeneralPageFields page = session_.ReadProperties(
        *entry.Item, RowTexts{entry.Caption, entry.Columns[FileRow::Type], entry.Columns[FileRow::Length],
                              entry.Columns[FileRow::Size], entry.Columns[FileRow::Information]});
    const PropertyFields& fields = session_.Tags().Fields();
    tagKind_ = fields.TagKind;
    path_ = fields.Path;

    const QString file = Text(entry.Item->FileName);
    Image1->setPixmap(TypeIcon(file, style()).pixmap(Image1->size()));
    lname->SetFullText(Text(page.Name));
    ltype->setText(Text(page.Type));
    lpath->SetFullText(Text(page.Folder));
    ltime->setText(Text(page.Length));
    lsize->setText(Text(page.Size));
    linfo->setText(Text(page.Info));

    SyncGenres();
    etit->setText(Text(fields.Title));
    eart->setText(Text(fields.Artist));
    ealb->setText(Text(fields.Album));
    eyear->setText(Text(fields.Year));
    gencom->setCurrentIndex(fields.GenreItem);
    ecomment->setPlainText(Text(fields.Comment));
    for (QLineEdit* box : {etit, eart, ealb, eyear}) box->setCursorPosition(0);

    tagsheet->setEnabled(fields.TagPageEnabled);
    btnapp->setEnabled(fields.TagPageEnabled);
    // Enter in a tag box writes the tag when there is one to write.
    btnapp->setDefault(fields.TagPageEnabled);
    sButton1->setDefault(!fields.TagPageEnabled);
    sPageControl1->setCurrentIndex(0);
    return true;
}

int Tfrmprop::ShowFor(size_t row) {
    if (!FillFor(row)) return QDialog::Rejected;
    return exec();
}

void Tfrmprop::btnappClick() {
    if (!btnapp->isEnabled()) return;
    const std::string title = Utf8(etit->text()), artist = Utf8(eart->text()), album = Utf8(ealb->text()),
                      year = Utf8(eyear->text()), comment = Utf8(ecomment->toPlainText());
    // Nothing typed is lost without the user's word.
    const std::string* texts[] = {&title, &artist, &album, &year, &comment};
    const bool kept = std::all_of(std::begin(texts), std::end(texts),
                                  [this](const std::string* text) { return KindKeepsText(tagKind_, *text); });
    if (!kept && !(AskQuestion && AskQuestion(tr(
                                      "This file's ID3v1 tag holds Western European text only: the characters "
                                      "it cannot hold would be written as \"?\".\n\nWrite the tag anyway?"))))
        return;
    PropertyFields fields = session_.Tags().Fields();
    fields.Title = title;
    fields.Artist = artist;
    fields.Album = album;
    fields.Year = year;
    fields.GenreItem = gencom->currentIndex();
    fields.Comment = comment;
    // The file is written on a thread of its own (a tag that grows moves the
    // whole file); the dialog waits for it without holding up the window,
    // and Ok (or Escape, or the close box) meanwhile cancels it.
    SetSaving(true);
    const bool started = session_.SaveTags(tagKind_, path_, fields, [this](const TagSaveResult& saved) {
        SetSaving(false);
        if (saved.Cancelled) {
            QDialog::reject();
        } else {
            // The kind's message with the path, and the reason on a line of its own.
            if (!saved.Ok && ShowError)
                ShowError(Text(saved.Reason.empty() ? saved.Message : saved.Message + "\n" + saved.Reason));
            accept();
        }
        emit tagsSaved();
    });
    if (!started) SetSaving(false);
}

void Tfrmprop::SetSaving(bool saving) {
    saving_ = saving;
    sPageControl1->setEnabled(!saving);
    btnapp->setEnabled(!saving);
}

void Tfrmprop::reject() {
    // The dialog closes once the save has stopped.
    if (saving_)
        session_.Cancel();
    else
        QDialog::reject();
}

} // namespace kelvora
