// The open-source libraries that the driver product uses, as the About dialog lists them.
#pragma once

#include <array>

struct LibraryRecord
{
    const char *name;
    const char *homePage;
    const char *version;
    const char *licence;
    const char *licenceAddress;
};

inline constexpr std::array<LibraryRecord, 17> libraryTable = {{
    {"Qt", "https://www.qt.io/", "5.6.2", "LGPL", "https://www.gnu.org/licenses/lgpl-3.0.html"},
    {"QtCSV", "https://github.com/iamantony/qtcsv", "1.5", "MIT", "https://opensource.org/licenses/MIT"},
    {"QtWinMigrate", "https://github.com/qtproject/qt-solutions", "2.6.0", "BSD",
     "https://opensource.org/licenses/BSD-3-Clause"},
    {"log4cpp", "https://log4cpp.sourceforge.net/", "1.1.2rc5", "LGPL",
     "https://www.gnu.org/licenses/old-licenses/lgpl-2.1.html"},
    {"CxImage", "https://sourceforge.net/projects/cximage/", "7.0.1", "zlib/libpng",
     "https://opensource.org/licenses/Zlib"},
    {"zlib", "https://zlib.net/", "1.2.11", "zlib/libpng", "https://zlib.net/zlib_license.html"},
    {"libpng", "https://www.libpng.org/pub/png/libpng.html", "1.6.28", "zlib/libpng",
     "https://www.libpng.org/pub/png/src/libpng-LICENSE.txt"},
    {"zint", "https://www.zint.org.uk/", "2.6.0", "BSD", "https://opensource.org/licenses/BSD-3-Clause"},
    {"decNumber", "https://speleotrove.com/decimal/", "3.68", "ICU License - ICU 1.8.1 and later",
     "https://github.com/unicode-org/icu/blob/main/icu4c/LICENSE"},
    {"jsoncpp", "https://github.com/open-source-parsers/jsoncpp", "1.7.7", "MIT",
     "https://opensource.org/licenses/MIT"},
    {"utf8cpp", "https://github.com/nemtrif/utfcpp", "", "Boost Software License",
     "https://www.boost.org/LICENSE_1_0.txt"},
    {"base64", "https://github.com/ReneNyffenegger/cpp-base64", "@a8aae95", "zlib/libpng",
     "https://opensource.org/licenses/Zlib"},
    {"Duktape", "https://duktape.org/", "2.3.0", "Duktape MIT license",
     "https://github.com/svaarala/duktape/blob/master/LICENSE.txt"},
    {"SQLite3", "https://www.sqlite.org/", "3.29.0", "SQLite", "https://www.sqlite.org/copyright.html"},
    {"PicoHTTPParser", "https://github.com/h2o/picohttpparser", "@81fe3d9", "MIT",
     "https://opensource.org/licenses/MIT"},
    {"libsodium", "https://libsodium.org/", "1.0.18", "ISC", "https://opensource.org/licenses/ISC"},
    {"libbson", "https://github.com/mongodb/mongo-c-driver", "1.17.0-pre", "Apache 2.0",
     "https://www.apache.org/licenses/LICENSE-2.0"},
}};
