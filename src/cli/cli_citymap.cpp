#include "cli_support.h"

#include "city_map.h"
#include "city_map_render.h"
#include "picture_file.h"

namespace morvex::cli {

// render-map MAP.CMP OUT: draws the city map's picture, as PNG when OUT ends in
// .png and as BMP otherwise.
int cmd_render_map(Args args) {
    if (args.size() != 2) return usage_error("render-map MAP.CMP OUT.bmp");
    const std::string& map_path = args[0];
    const std::string& out_path = args[1];
    if (refuse_special_file(map_path, false) || refuse_picture_target(out_path)) return exit_failure;
    const CityMapRead read = read_city_map(map_path);
    if (!read) return fail("render-map: " + map_path + ": " + read.error);
    if (!write_picture_file(render_city_map(*read.map), out_path))
        return fail("render-map: cannot write " + out_path);
    return exit_ok;
}

} // namespace morvex::cli
