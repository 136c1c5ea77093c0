// Light or dark from the desktop's appearance portal, on a bus of our own
// with a stand-in portal that answers as the real one does.
#include "gui/desktopcolorscheme.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

using namespace kelvora;

namespace {

// The portal's Settings interface: Read() wraps the value in a second
// variant, as the first portal versions do, and SettingChanged tells changes.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    std::atomic<uint> scheme{1};

public slots:
    QDBusVariant Read(const QString& group, const QString& key) {
        if (group != "org.freedesktop.appearance" || key != "color-scheme") return QDBusVariant(QString());
        return QDBusVariant(QVariant::fromValue(QDBusVariant(uint(scheme))));
    }

signals:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
};

// A private session bus for the test, ended with it.
class PrivateBus : public ::testing::Test {
protected:
    void SetUp() override {
        daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
        ASSERT_TRUE(daemon.waitForStarted(5000));
        while (address.isEmpty() && daemon.waitForReadyRead(5000)) address = QString::fromUtf8(daemon.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty()) << "dbus-daemon gave no address";
    }
    void TearDown() override {
        if (serverThread.isRunning()) {
            QMetaObject::invokeMethod(&portal, [this] { portal.moveToThread(qApp->thread()); }, Qt::BlockingQueuedConnection);
            serverThread.quit();
            serverThread.wait();
        }
        for (const QString& name : connections) QDBusConnection::disconnectFromBus(name);
        daemon.kill();
        daemon.waitForFinished();
    }
    QDBusConnection Connect(const QString& name) {
        connections << name;
        return QDBusConnection::connectToBus(address, name);
    }
    // The portal answers from a thread of its own, since the program asks
    // it with a blocking call.
    void StartPortal() {
        QDBusConnection server = Connect("portal-server");
        ASSERT_TRUE(server.isConnected());
        ASSERT_TRUE(server.registerService("org.freedesktop.portal.Desktop"));
        ASSERT_TRUE(server.registerObject("/org/freedesktop/portal/desktop", &portal,
                                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        serverThread.start();
        portal.moveToThread(&serverThread);
    }
    // The portal's signal, sent from its own thread.
    void Announce(const QString& key, uint value) {
        QMetaObject::invokeMethod(
            &portal, [&] { emit portal.SettingChanged("org.freedesktop.appearance", key, QDBusVariant(value)); },
            Qt::BlockingQueuedConnection);
    }

    QProcess daemon;
    QString address;
    QStringList connections;
    QThread serverThread;
    FakePortal portal;
};

} // namespace

TEST(ColorSchemeNumbers, ThePortalsNumbersAreItsSchemes) {
    EXPECT_EQ(ColorSchemeFromPortal(0), ColorScheme::NoPreference);
    EXPECT_EQ(ColorSchemeFromPortal(1), ColorScheme::Dark);
    EXPECT_EQ(ColorSchemeFromPortal(2), ColorScheme::Light);
    EXPECT_EQ(ColorSchemeFromPortal(3), ColorScheme::NoPreference);
}

TEST_F(PrivateBus, ThePortalsSchemeIsReadAndItsChangesFollowed) {
    StartPortal();
    DesktopColorScheme scheme(Connect("client"));
    EXPECT_EQ(scheme.Current(), ColorScheme::Dark);

    QSignalSpy changed(&scheme, &DesktopColorScheme::changed);
    // Another setting of the portal is no change of scheme.
    Announce("accent-color", 2);
    Announce("color-scheme", 2);
    ASSERT_TRUE(changed.wait(5000));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<ColorScheme>(), ColorScheme::Light);
    EXPECT_EQ(scheme.Current(), ColorScheme::Light);
}

TEST_F(PrivateBus, WithoutAPortalThereIsNoPreference) {
    DesktopColorScheme scheme(Connect("client"));
    EXPECT_EQ(scheme.Current(), ColorScheme::NoPreference);
    DesktopColorScheme unconnected(QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "nowhere"));
    connections << "nowhere";
    EXPECT_EQ(unconnected.Current(), ColorScheme::NoPreference);
}

#include "desktopcolorscheme_test.moc"
