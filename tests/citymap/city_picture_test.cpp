/*
 * Follows a city map file on its way to a stored picture: the name lookup, the import that renders
 * the map, and the search that finds the stored file again. The import tests share one map, built
 * in memory by city_file and written to a temporary folder of their own. The name it is written
 * under, and whether its bytes are whole, decide if a picture is rendered and if it is stored.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "city_map_render.h"
#include "city_map_writer.h"
#include "city_picture.h"
#include "test_files.h"

namespace morvex {
namespace {

struct NameCase {
    const char* cmp;
    const char* picture; // nullptr: not one of the game's maps
};

TEST(CityPictureName, NamesTheGamesThreeMapsInAnyCase) {
    const NameCase cases[] = {
        {"nyc.cmp", "nyc.cmp.bmp"},
        {"NYC.CMP", "nyc.cmp.bmp"},
        {"Sanb.Cmp", "sanb.cmp.bmp"},
        {"MIAMI.cmp", "miami.cmp.bmp"},
        {" nyc.cmp", "nyc.cmp.bmp"}, // as the mission file's map line writes it
        {"C:\\GTA\\GTADATA\\NYC.CMP", "nyc.cmp.bmp"},
        {"/home/me/gta/miami.CMP", "miami.cmp.bmp"},
        {"mytown.cmp", nullptr},
        {"nyc.cmp.bmp", nullptr},
        {"nyc", nullptr},
        {"", nullptr},
    };
    for (const NameCase& c : cases) {
        const auto name = city_picture_name(QString::fromUtf8(c.cmp));
        if (c.picture) {
            // A missing name ends the test here, because the next line dereferences it.
            ASSERT_TRUE(name) << c.cmp;
            EXPECT_EQ(name->toStdString(), c.picture) << c.cmp;
        } else {
            EXPECT_FALSE(name) << c.cmp;
        }
    }
}

std::string city_file() {
    test::CityMapWriter writer;
    // The water goes in first and covers the map. The road strip then replaces blocks x 10 and 11
    // over all 256 rows, so the order of the two calls matters.
    writer.fill(writer.add_column({writer.add_block(test::cmp_block(test::cmp_water))}));
    writer.fill_rect(10, 0, 2, 256,
                     writer.add_column({writer.add_block(test::cmp_block(test::cmp_road))}));
    return writer.bytes();
}

TEST(CityPictureImport, StoresTheGamesMapUnderItsPictureName) {
    test::TempDir dir;
    const std::string cmp = dir.file("SANB.CMP");
    test::write_bytes(cmp, city_file());
    // Neither data nor images exists yet, so the import has to create both levels.
    const QString folder = QString::fromStdString(dir.file("data/images"));

    EXPECT_FALSE(user_city_picture("sanb.cmp.bmp", folder));
    const CityPictureImport result = import_city_map_picture(QString::fromStdString(cmp), folder);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.saved_path, QDir::toNativeSeparators(folder + "/sanb.cmp.bmp"));
    EXPECT_EQ(user_city_picture("sanb.cmp.bmp", folder), result.saved_path);
    // The lookup goes by the last part of a backslash path, on every platform.
    EXPECT_EQ(user_city_picture("\\images\\sanb.cmp.bmp", folder), result.saved_path);
    EXPECT_FALSE(user_city_picture("nyc.cmp.bmp", folder));
    EXPECT_FALSE(user_city_picture("", folder));

    const QImage stored(result.saved_path);
    ASSERT_EQ(stored.size(), QSize(512, 512));
    EXPECT_EQ(stored.pixel(0, 0) & RGB_MASK, city_colours::water & RGB_MASK);
    // The picture has 512 pixels for 256 blocks, two each way, so pixel (21, 300) belongs to block
    // (10, 150), inside the road strip. The mask drops the alpha byte.
    EXPECT_EQ(stored.pixel(21, 300) & RGB_MASK, city_colours::road & RGB_MASK);
    EXPECT_TRUE(result.picture == stored); // what the editor shows is what it stored
}

TEST(CityPictureImport, RendersButDoesNotStoreAnotherMap) {
    test::TempDir dir;
    const std::string cmp = dir.file("mytown.cmp");
    test::write_bytes(cmp, city_file());
    const QString folder = QString::fromStdString(dir.file("images"));
    const CityPictureImport result = import_city_map_picture(QString::fromStdString(cmp), folder);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_FALSE(result.picture.isNull());
    EXPECT_TRUE(result.saved_path.isEmpty());
    // Not even the folder is made when there is nothing to store.
    EXPECT_FALSE(std::filesystem::exists(dir.file("images")));
}

TEST(CityPictureImport, ADamagedMapStoresNothing) {
    test::TempDir dir;
    const std::string cmp = dir.file("NYC.CMP");
    // The header takes 28 bytes and the base table 262144, so 5000 bytes end inside the table.
    test::write_bytes(cmp, city_file().substr(0, 5000));
    const QString folder = QString::fromStdString(dir.file("images"));
    const CityPictureImport result = import_city_map_picture(QString::fromStdString(cmp), folder);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error.contains("too short"));
    EXPECT_TRUE(result.picture.isNull());
    EXPECT_FALSE(user_city_picture("nyc.cmp.bmp", folder));
}

} // namespace
} // namespace morvex
