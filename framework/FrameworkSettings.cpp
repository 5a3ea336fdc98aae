/*
 * Makes a new record a complete configuration by copying each Default constant into its field;
 * filesFolder has no such constant and starts as std::string's empty value.
 */
#include "FrameworkSettings.h"

FrameworkSettings::FrameworkSettings()
    : caption(Default::CAPTION),
      scrW(Default::SCR_W),
      scrH(Default::SCR_H),
      scrBpp(Default::SCR_BPP),
      doubleBuf(Default::DOUBLEBUF),
      fullscreen(Default::FULLSCREEN),
      audioFrequency(Default::AUDIO_FREQUENCY),
      audioFormat(Default::AUDIO_FORMAT),
      audioChannels(Default::AUDIO_CHANNELS),
      audioChunkSize(Default::AUDIO_CHUNK_SIZE),
      audioDisabled(Default::AUDIO_DISABLED),
      version(Default::VERSION),
      redrawLimit(Default::REDRAW_LIMIT),
      icon(Default::ICON) {}
