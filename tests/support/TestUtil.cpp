/*
 * Test helpers that build and read SQLite files directly through the C API, read and write whole
 * files, capture the text of a thrown AppError, corrupt one database page, and mount a tiny
 * root-only tmpfs that can be filled to ENOSPC. They also keep a name-to-function registry for
 * child processes: lanzarHijo reruns this same test binary with TARNWICK_TEST_HIJO set, and the
 * child's main calls ejecutarHijoPedido, which runs the function registered under that name and
 * returns its result as the exit code.
 */
#include "support/TestUtil.h"

#include "data/AppError.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <map>
#include <string>
#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

TempDir::TempDir() { EXPECT_TRUE(dir_.isValid()); }

void crearBase(const QString &path, const QStringList &statements) {
    sqlite3 *db = nullptr;
    // ASSERT_EQ returns only from this void function; a failing statement further down is reported
    // with EXPECT_EQ and the remaining statements still run.
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    for (const QString &s : statements) {
        char *err = nullptr;
        int rc = sqlite3_exec(db, s.toUtf8().constData(), nullptr, nullptr, &err);
        EXPECT_EQ(rc, SQLITE_OK) << s.toStdString() << ": " << (err ? err : "");
        // sqlite3_free accepts the null left when the statement succeeded.
        sqlite3_free(err);
    }
    sqlite3_close(db);
}

void crearBase(const QString &path, std::initializer_list<const char *> statements) {
    QStringList l;
    for (const char *s : statements) l.append(QString::fromUtf8(s));
    crearBase(path, l);
}

QStringList filas(const QString &path, const QString &sql) {
    QStringList out;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << path.toStdString();
        // sqlite3_open_v2 can hand back a handle even when it fails, so it is closed on this path
        // too.
        sqlite3_close(db);
        return out;
    }
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db);
        sqlite3_close(db);
        return out;
    }
    // Stepping ends at the first result other than SQLITE_ROW.
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            // NULL columns read as "<null>", and a row's columns are joined with '|', so a row (1,
            // NULL, 'a') becomes "1|<null>|a".
            if (sqlite3_column_type(st, c) == SQLITE_NULL)
                row << QStringLiteral("<null>");
            else
                row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)));
        }
        out << row.join(QLatin1Char('|'));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

QByteArray leerArchivo(const QString &path) {
    QFile f(path);
    // A file that cannot be opened yields an empty array, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

void escribirArchivo(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QString errorDe(const std::function<void()> &f) {
    try {
        f();
    } catch (const AppError &e) {
        return e.texto();
    }
    // Only AppError is caught; any other exception leaves this function.
    return QStringLiteral("<no error>");
}

DiscoPequeno::DiscoPequeno(int kib) {
    // Without root or a working mount, motivo_ explains why and montado_ stays false, so llenar
    // fails its first assertion.
    if (::geteuid() != 0) {
        motivo_ = QStringLiteral("mounting a small tmpfs needs root; run the tests as root (as CI does) to fill a disk");
        return;
    }
    // For kib = 64 the options read "size=64k,mode=0700".
    const QByteArray opciones = "size=" + QByteArray::number(kib) + "k,mode=0700";
    if (::mount("tarnwick-test", QFile::encodeName(dir_.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                opciones.constData()) != 0) {
        motivo_ = QStringLiteral("cannot mount a tmpfs here: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    montado_ = true;
}

DiscoPequeno::~DiscoPequeno() {
    // MNT_DETACH detaches the mount even when a file on it is still open.
    if (montado_)
        ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}

void DiscoPequeno::llenar() {
    ASSERT_TRUE(montado_);
    const int fd = ::open(QFile::encodeName(file(QStringLiteral("filler"))).constData(),
                          O_WRONLY | O_CREAT | O_APPEND, 0600);
    ASSERT_GE(fd, 0);
    // Whole pages first, then single bytes into what is left of the last page.
    static const char bloque[4096] = {};
    while (::write(fd, bloque, sizeof bloque) > 0) {
    }
    // The page-sized writes have to end because the disk is full, not because of another error.
    EXPECT_EQ(errno, ENOSPC);
    while (::write(fd, bloque, 1) > 0) {
    }
    ::close(fd);
}

void danarPagina(const QString &path, int pagina, int tamanoPagina) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Pages count from 1: page 3 of 4096-byte pages starts at byte 8192 and is overwritten with
    // 0xFF bytes.
    ASSERT_TRUE(f.seek(qint64(pagina - 1) * tamanoPagina));
    ASSERT_EQ(f.write(QByteArray(tamanoPagina, char(0xFF))), tamanoPagina);
}

namespace {
// A function-local static is constructed on first use, so registrarHijo works even when called
// from static initializers in other source files.
std::map<std::string, std::function<int()>> &hijos() {
    static std::map<std::string, std::function<int()>> m;
    return m;
}
const char *const kVariableHijo = "TARNWICK_TEST_HIJO";
} // namespace

// It returns true, which lets a call stand as a static variable's initializer.
bool registrarHijo(const char *nombre, std::function<int()> pieza) {
    hijos()[nombre] = std::move(pieza);
    return true;
}

int ejecutarHijoPedido() {
    const QByteArray nombre = qgetenv(kVariableHijo);
    // -1 when this process is not a child, 3 when no function is registered under the given name.
    if (nombre.isEmpty())
        return -1;
    const auto it = hijos().find(nombre.toStdString());
    return it == hijos().end() ? 3 : it->second();
}

bool lanzarHijo(const char *nombre, const QStringList &entorno) {
    QProcess hijo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kVariableHijo), QString::fromLatin1(nombre));
    for (const QString &e : entorno)
        env.insert(e.section(QLatin1Char('='), 0, 0), e.section(QLatin1Char('='), 1));
    hijo.setProcessEnvironment(env);
    hijo.setProcessChannelMode(QProcess::ForwardedChannels);
    // Started with no arguments; the child's main takes the TARNWICK_TEST_HIJO branch before any
    // test runs.
    hijo.start(QCoreApplication::applicationFilePath(), {});
    EXPECT_TRUE(hijo.waitForStarted());
    EXPECT_TRUE(hijo.waitForFinished(120000));
    // True only for a crash; a normal exit with any code returns false.
    return hijo.exitStatus() == QProcess::CrashExit;
}
