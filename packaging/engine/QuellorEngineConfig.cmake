# find_package(QuellorEngine) for games on the Quellor engine: defines the
# imported target QuellorEngine::Engine (static library and public headers),
# with SDL 1.2, SDL_image, SDL_mixer, SDL_ttf, X11 and ENet found through
# pkg-config, as the engine itself was built against them.
include(CMakeFindDependencyMacro)
find_dependency(PkgConfig)

if(NOT TARGET PkgConfig::QuellorEngine_SDL)
    pkg_check_modules(QuellorEngine_SDL QUIET IMPORTED_TARGET sdl SDL_image SDL_mixer SDL_ttf)
endif()
if(NOT TARGET PkgConfig::QuellorEngine_X11)
    pkg_check_modules(QuellorEngine_X11 QUIET IMPORTED_TARGET x11)
endif()
if(NOT TARGET PkgConfig::QuellorEngine_ENET)
    pkg_check_modules(QuellorEngine_ENET QUIET IMPORTED_TARGET libenet)
endif()
if(NOT TARGET PkgConfig::QuellorEngine_SDL OR NOT TARGET PkgConfig::QuellorEngine_X11
   OR NOT TARGET PkgConfig::QuellorEngine_ENET)
    set(QuellorEngine_FOUND FALSE)
    set(QuellorEngine_NOT_FOUND_MESSAGE
        "pkg-config finds not all of sdl, SDL_image, SDL_mixer, SDL_ttf, x11 and libenet (on Debian: \
libsdl1.2-dev, libsdl-image1.2-dev, libsdl-mixer1.2-dev, libsdl-ttf2.0-dev, libx11-dev, \
libenet-dev)")
    return()
endif()

include("${CMAKE_CURRENT_LIST_DIR}/QuellorEngineTargets.cmake")
