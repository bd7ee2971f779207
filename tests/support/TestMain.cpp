// Test entry: a private 0700 runtime directory, the offscreen platform, and the
// application object every Qt class expects before the first test starts.
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>
#include <QStandardPaths>
#include <cstdlib>
#include <unistd.h>
#include <sys/stat.h>

#ifdef TARNWICK_GUI_TESTS
#include "support/ScriptedPrompts.h"
#include "widgets/Comandos.h"
#else
#include <QCoreApplication>
#endif

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A child started by lanzarHijo uses its parent's folders and runs one piece.
    if (!qEnvironmentVariableIsEmpty("TARNWICK_TEST_HIJO")) {
#ifdef TARNWICK_GUI_TESTS
        TarnwickApp app(argc, argv);
#else
        QCoreApplication app(argc, argv);
#endif
        return ejecutarHijoPedido();
    }
    char runtimeDir[] = "/tmp/tarnwick-test-runtime-XXXXXX";
    if (mkdtemp(runtimeDir) == nullptr)
        return 2;
    chmod(runtimeDir, 0700);
    qputenv("XDG_RUNTIME_DIR", runtimeDir);
    // Settings that fall back to the user's folder land in a throw-away home.
    const QByteArray home = QByteArray(runtimeDir) + "/home";
    QDir().mkpath(QString::fromLocal8Bit(home));
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    QStandardPaths::setTestModeEnabled(true);

    ::testing::InitGoogleTest(&argc, argv);
#ifdef TARNWICK_GUI_TESTS
    TarnwickApp app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    QCoreApplication::setApplicationName(QStringLiteral("Tarnwick"));
    const int rc = RUN_ALL_TESTS();
    QDir(QString::fromLocal8Bit(runtimeDir)).removeRecursively();
    return rc;
}
