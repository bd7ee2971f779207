// The settings store and the recent-databases list.
#include "common/Configuracion.h"
#include "common/ListaRecientes.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QFile>

// The file's keys a to f cover several boolean spellings, one integer and one malformed integer,
// written with CRLF line ends.
TEST(ConfiguracionTest, ReadsBooleansAndIntegersWithDefaults) {
    TempDir tmp;
    const QString ini = tmp.file(QStringLiteral("tarnwick.ini"));
    escribirArchivo(ini, "[Misc]\r\na=yes\r\nb=N\r\nc=True\r\nd=maybe\r\ne=42\r\nf=12x\r\n");
    Configuracion c;
    c.cargar(ini);
    struct Case { const char *key; bool def; bool expected; };
    // Per these cases "yes" and "True" read true and "N" reads false. "maybe" is not recognised,
    // so the default comes back: d gives true with default true and false with default false. A
    // key that is absent also gives its default.
    const Case bools[] = {{"a", false, true}, {"b", true, false}, {"c", false, true},
                          {"d", true, true}, {"d", false, false}, {"missing", true, true}};
    for (const Case &k : bools)
        EXPECT_EQ(c.leerBool(QStringLiteral("Misc"), QString::fromLatin1(k.key), k.def), k.expected) << k.key;
    EXPECT_EQ(c.leerEntero(QString(), QStringLiteral("e"), 7), 42); // no section means "Misc"
    // "12x" is not a whole integer, so the default 1000 is returned rather than 12.
    EXPECT_EQ(c.leerEntero(QStringLiteral("Misc"), QStringLiteral("f"), 1000), 1000);
    // Sections are kept apart: "a" exists under Misc but not under Other, so the default comes
    // back.
    EXPECT_EQ(c.leerTexto(QStringLiteral("Other"), QStringLiteral("a"), QStringLiteral("def")), QStringLiteral("def"));
}

TEST(ConfiguracionTest, WritesTheWholeFileWithCrLfAndCreatesItsDirectory) {
    TempDir tmp;
    // Neither sub nor dir exists yet; guardar has to create them before writing.
    const QString ini = tmp.file(QStringLiteral("sub/dir/tarnwick.ini"));
    Configuracion c;
    c.cargar(ini); // missing: empty store
    EXPECT_FALSE(c.existe(QStringLiteral("Misc"), QStringLiteral("ShowSQLPanel")));
    c.escribirBool(QString(), QStringLiteral("ShowSQLPanel"), false);
    c.escribirEntero(QStringLiteral("Misc"), QStringLiteral("MaxRecords"), 20);
    c.escribirTexto(QStringLiteral("MRU"), QStringLiteral("Item_0"), QStringLiteral("/tmp/ä b.db"));
    ASSERT_TRUE(c.guardar());
    const QByteArray bytes = leerArchivo(ini);
    // Booleans are written as TRUE/FALSE, keys keep the order they were written in, and the empty
    // section name lands in Misc.
    EXPECT_TRUE(bytes.contains("[Misc]\r\nShowSQLPanel=FALSE\r\nMaxRecords=20\r\n")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains(QStringLiteral("[MRU]\r\nItem_0=/tmp/ä b.db\r\n").toUtf8()));
    // No blank line appears anywhere, not even between sections.
    EXPECT_FALSE(bytes.contains("\n\n"));

    Configuracion again;
    again.cargar(ini);
    EXPECT_FALSE(again.leerBool(QStringLiteral("Misc"), QStringLiteral("ShowSQLPanel"), true));
    EXPECT_EQ(again.leerTexto(QStringLiteral("MRU"), QStringLiteral("Item_0")), QStringLiteral("/tmp/ä b.db"));
}

TEST(ConfiguracionTest, ReadOnlyFileIsNeverWritten) {
    TempDir tmp;
    const QString ini = tmp.file(QStringLiteral("tarnwick.ini"));
    escribirArchivo(ini, "[Misc]\r\nMaxRecords=5\r\n");
    // Write permission is removed for everyone, so saving has to fail.
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    Configuracion c;
    c.cargar(ini);
    c.escribirEntero(QStringLiteral("Misc"), QStringLiteral("MaxRecords"), 9);
    EXPECT_FALSE(c.guardar());
    // A failed save leaves the file's bytes exactly as they were.
    EXPECT_EQ(leerArchivo(ini), QByteArray("[Misc]\r\nMaxRecords=5\r\n"));
}

TEST(ListaRecientesTest, NewestFirstAtMostSixDuplicatesKeepPlaceAndSpelling) {
    ListaRecientes l;
    // Each new path returns true. The seventh pushes out the oldest, /db/1.db, since only six are
    // kept.
    for (int i = 1; i <= 7; ++i) EXPECT_TRUE(l.agregar(QStringLiteral("/db/%1.db").arg(i)));
    EXPECT_EQ(l.items(), (QStringList{"/db/7.db", "/db/6.db", "/db/5.db", "/db/4.db", "/db/3.db", "/db/2.db"}));
    // The comparison ignores case, so "/DB/5.DB" counts as a duplicate. agregar returns false and
    // the entry keeps index 2 and its original spelling.
    EXPECT_FALSE(l.agregar(QStringLiteral("/DB/5.DB")));
    EXPECT_EQ(l.items().at(2), QStringLiteral("/db/5.db"));
    l.quitarEn(0);
    EXPECT_EQ(l.items().first(), QStringLiteral("/db/6.db"));
}

TEST(ListaRecientesTest, StoredAsItemsNewestFirstAndLoadedBackInOrder) {
    TempDir tmp;
    Configuracion c;
    c.cargar(tmp.file(QStringLiteral("x.ini")));
    // This stale Item_9 is in the section before the list is saved.
    c.escribirTexto(QStringLiteral("MRU"), QStringLiteral("Item_9"), QStringLiteral("stale"));
    ListaRecientes l;
    l.agregar(QStringLiteral("a"));
    l.agregar(QStringLiteral("b"));
    l.guardar(c);
    // guardar rewrites the whole MRU section: Item_9 is gone, Item_0 holds the newest entry "b"
    // and Item_1 holds "a".
    EXPECT_EQ(c.claves(QStringLiteral("MRU")), (QStringList{"Item_0", "Item_1"}));
    EXPECT_EQ(c.leerTexto(QStringLiteral("MRU"), QStringLiteral("Item_0")), QStringLiteral("b"));

    // This leaves a gap: Item_4 exists with no Item_2 or Item_3.
    c.escribirTexto(QStringLiteral("MRU"), QStringLiteral("Item_4"), QStringLiteral("old"));
    ListaRecientes back;
    back.cargar(c);
    // cargar reads the items in number order and steps over missing numbers, so "old" comes after
    // "a".
    EXPECT_EQ(back.items(), (QStringList{"b", "a", "old"}));
}
