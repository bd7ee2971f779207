// The command line: options, their values, Qt's own options let through, and the
// one-line errors.
#include "common/LineaComandos.h"
#include "common/Version.h"

#include <gtest/gtest.h>

namespace {

using Accion = LineaComandos::Accion;

// Turns an action into text so that a failed comparison prints a readable name; "?" covers values
// outside the listed cases.
const char *nombre(Accion a) {
    switch (a) {
    case Accion::Abrir: return "Abrir";
    case Accion::Ayuda: return "Ayuda";
    case Accion::Version: return "Version";
    case Accion::Error: return "Error";
    }
    return "?";
}

} // namespace

TEST(LineaComandos, OptionsFilesAndErrors) {
    // One command line and what parsing it must give; error is empty on success.
    struct Caso {
        QStringList args;
        Accion accion;
        bool soloLectura;
        QString sql;
        QStringList archivos;
        QString error;
    };
    // Cases cover each option, the position of --read-only, both forms of --sql, which of --help
    // and --version wins, "--" and "-", and Qt's own options.
    const Caso casos[] = {
        {{}, Accion::Abrir, false, {}, {}, {}},
        {{"a.db", "b.db"}, Accion::Abrir, false, {}, {"a.db", "b.db"}, {}},
        {{"--read-only", "a.db"}, Accion::Abrir, true, {}, {"a.db"}, {}},
        {{"a.db", "--read-only"}, Accion::Abrir, true, {}, {"a.db"}, {}},
        {{"--sql", "q.sql", "a.db"}, Accion::Abrir, false, "q.sql", {"a.db"}, {}},
        {{"--sql=q.sql", "a.db"}, Accion::Abrir, false, "q.sql", {"a.db"}, {}},
        // The value of --sql is taken whatever it looks like.
        {{"--sql", "--read-only"}, Accion::Abrir, false, "--read-only", {}, {}},
        {{"--help"}, Accion::Ayuda, false, {}, {}, {}},
        {{"-h", "a.db"}, Accion::Ayuda, false, {}, {"a.db"}, {}},
        {{"--version"}, Accion::Version, false, {}, {}, {}},
        {{"--version", "--help"}, Accion::Ayuda, false, {}, {}, {}},
        // After "--" everything is a file; "-" alone is a file name too.
        {{"--", "--help", "-x.db"}, Accion::Abrir, false, {}, {"--help", "-x.db"}, {}},
        {{"-"}, Accion::Abrir, false, {}, {"-"}, {}},
        // Qt's options, with one dash or two, and their values, are not files.
        {{"-style", "fusion", "-platform", "offscreen", "a.db"}, Accion::Abrir, false, {}, {"a.db"}, {}},
        {{"--platform", "offscreen", "-style=Fusion", "-reverse", "a.db"}, Accion::Abrir, false, {}, {"a.db"}, {}},
        {{"--readonly"}, Accion::Error, false, {}, {}, "unknown option '--readonly'"},
        {{"-x"}, Accion::Error, false, {}, {}, "unknown option '-x'"},
        {{"--help", "--bogus"}, Accion::Error, false, {}, {}, "unknown option '--bogus'"},
        {{"--sql"}, Accion::Error, false, {}, {}, "option '--sql' needs a file name"},
        {{"--sql="}, Accion::Error, false, {}, {}, "option '--sql' needs a file name"},
        {{"--sql", "a.sql", "--sql", "b.sql"}, Accion::Error, false, {}, {}, "option '--sql' given twice"},
    };
    for (const Caso &c : casos) {
        const LineaComandos lc = AnalizarLineaComandos(c.args);
        // The arguments joined by spaces, printed with any failure to show which case broke.
        const std::string donde = c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_STREQ(nombre(lc.accion), nombre(c.accion)) << donde;
        EXPECT_EQ(lc.error, c.error) << donde;
        // For errors only the action and message are checked; the other fields are left unchecked.
        if (c.accion == Accion::Error)
            continue;
        EXPECT_EQ(lc.soloLectura, c.soloLectura) << donde;
        EXPECT_EQ(lc.archivoSQL, c.sql) << donde;
        EXPECT_EQ(lc.archivos, c.archivos) << donde;
    }
}

TEST(LineaComandos, UsageAndVersionTexts) {
    // The usage text must start with this exact line, name each option and end with a newline.
    EXPECT_TRUE(TextoUso().startsWith(QLatin1String("Usage: tarnwick [options] [database-file]\n")));
    for (const char *opcion : {"--help", "--version", "--read-only", "--sql FILE"})
        EXPECT_TRUE(TextoUso().contains(QLatin1String(opcion))) << opcion;
    EXPECT_TRUE(TextoUso().endsWith(QLatin1Char('\n')));
    // The version text is the program name followed by VersionPrograma().
    EXPECT_EQ(TextoVersion(), QStringLiteral("Tarnwick ") + VersionPrograma());
}
