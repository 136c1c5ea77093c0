#pragma once
// The properties dialog: one list entry's file facts on the "General" page
// and its six tag values on the "Tag" page. The session's tag saver reads
// the entry (ReadFileInfo) and writes the values back (SaveTags); the
// dialog only shows them and hands the edited values over.
#include <QDialog>

#include <cstdint>
#include <filesystem>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace kelvora {

class ConverterSession;
class ElidedLabel;

class Tfrmprop : public QDialog {
    Q_OBJECT
public:
    static constexpr int DesignWidth = 360;
    static constexpr int DesignHeight = 273;

    explicit Tfrmprop(ConverterSession& session, QWidget* parent = nullptr);

    // Fills both pages for the list row; false (nothing filled) when the
    // list has no such row.
    bool FillFor(size_t row);
    // The "Property" command: fills the pages for the row and shows the
    // dialog modally. QDialog::Accepted after Apply; Rejected after Ok,
    // Escape or the close box, and when the list has no such row.
    int ShowFor(size_t row);

    // The TagKind that Apply writes (-1 none, -2 a CUE track).
    int32_t TagKind() const { return tagKind_; }

    // Shows a failure in an error box; replaceable so that tests can record
    // the messages instead.
    std::function<void(const QString& message)> ShowError;
    // Asks a yes/no question (true: yes); replaceable like ShowError.
    std::function<bool(const QString& question)> AskQuestion;

public slots:
    // Starts the save as a job; the dialog closes when it has ended.
    void btnappClick();
    // Ok, Escape and the close box; during a save they cancel it, and the
    // dialog closes when it has stopped.
    void reject() override;

signals:
    // The save has ended (its failure shown) and the dialog is closed.
    void tagsSaved();

private:
    void FormCreate();
    void SyncGenres();
    // While the save runs only Ok stays enabled.
    void SetSaving(bool saving);

    ConverterSession& session_;
    int32_t tagKind_ = -1;
    std::filesystem::path path_;
    bool saving_ = false;

    QTabWidget* sPageControl1;
    QWidget* sTabSheet1;
    QWidget* tagsheet;
    QLabel* Image1;
    ElidedLabel* lname;
    QLabel* ltype;
    ElidedLabel* lpath;
    QLabel* ltime;
    QLabel* lsize;
    QLabel* linfo;
    QLineEdit* etit;
    QLineEdit* eart;
    QLineEdit* ealb;
    QLineEdit* eyear;
    QComboBox* gencom;
    QPlainTextEdit* ecomment;
    QPushButton* sButton1;
    QPushButton* btnapp;
};

} // namespace kelvora
