#include "gui/tfrmabout.h"

#include "audio_backend/libraryversions.h"
#include "gui/appicons.h"
#include "gui/projectinfo.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtGlobal>

namespace kelvora {

Tfrmabout::Tfrmabout(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("About Kelvora"));
    setWindowIcon(KelvoraIcon());

    auto* icon = new QLabel(this);
    icon->setPixmap(KelvoraIcon().pixmap(64, 64));
    icon->setAlignment(Qt::AlignTop);

    lname = new QLabel("Kelvora", this);
    lname->setObjectName("lname");
    QFont big = lname->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    lname->setFont(big);

    lversion = new QLabel(VersionText(), this);
    lversion->setObjectName("lversion");

    lformats = new QLabel(FormatsText(), this);
    lformats->setObjectName("lformats");
    lformats->setWordWrap(true);

    llibraries = new QLabel(tr("Running on:") + "\n" + LibraryLines().join('\n'), this);
    llibraries->setObjectName("llibraries");
    llibraries->setWordWrap(true);
    llibraries->setTextInteractionFlags(Qt::TextSelectableByMouse);

    const QString home = QString::fromLatin1(KelvoraHomePage);
    lhome = new QLabel(QString("<a href=\"%1\">%1</a>").arg(home.toHtmlEscaped()), this);
    lhome->setObjectName("lhome");
    lhome->setOpenExternalLinks(true);

    auto* buttons = new QDialogButtonBox(this);
    btnok = buttons->addButton(tr("&Ok"), QDialogButtonBox::AcceptRole);
    btnok->setObjectName("btnok");
    btnok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(lname);
    texts->addWidget(lversion);
    texts->addSpacing(6);
    texts->addWidget(lformats);
    texts->addSpacing(6);
    texts->addWidget(llibraries);
    texts->addWidget(lhome);

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(12);
    top->addLayout(texts, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    setMinimumWidth(460);
}

QString Tfrmabout::VersionText() { return tr("Version ") + KELVORA_VERSION; }

QString Tfrmabout::FormatsText() {
    return tr("A batch audio converter: reads MP3, MP2, MP1, WAV, AIFF, OGG, WMA, FLAC, APE, WavPack, MPC, "
              "AAC, MP4/M4A, AC3, Speex, TTA, ADX, AIX, MIDI, tracker modules and CD tracks, and writes WAV, MP3, "
              "WMA, OGG, APE, FLAC, WavPack, MPC and AAC/MP4.");
}

QStringList Tfrmabout::LibraryLines() {
    QStringList lines;
    for (const LinkedLibrary& library : LinkedLibraryVersions())
        lines << QString::fromStdString(library.name + " " + library.version);
    lines << QString("Qt ") + qVersion();
    return lines;
}

} // namespace kelvora
