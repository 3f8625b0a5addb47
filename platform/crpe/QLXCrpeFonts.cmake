# Writes the widths of the standard Type 1 fonts in WinAnsiEncoding order,
# read from the AFM files of their metric twins (Debian's fonts-urw-base35).
#   cmake -DAFM_DIR=<folder> -DOUT=<file.cpp> -P QLXCrpeFonts.cmake
set(fonts
  NimbusSans-Regular NimbusSans-Bold NimbusSans-Italic NimbusSans-BoldItalic
  NimbusRoman-Regular NimbusRoman-Bold NimbusRoman-Italic NimbusRoman-BoldItalic
  NimbusMonoPS-Regular NimbusMonoPS-Bold NimbusMonoPS-Italic NimbusMonoPS-BoldItalic)
# WinAnsiEncoding, codes 32 to 255 (the unused codes show a bullet).
set(names
  space exclam quotedbl numbersign dollar percent ampersand quotesingle parenleft parenright asterisk plus comma
  hyphen period slash zero one two three four five six seven eight nine colon semicolon less equal greater question
  at A B C D E F G H I J K L M N O P Q R S T U V W X Y Z bracketleft backslash bracketright asciicircum underscore
  grave a b c d e f g h i j k l m n o p q r s t u v w x y z braceleft bar braceright asciitilde bullet
  Euro bullet quotesinglbase florin quotedblbase ellipsis dagger daggerdbl circumflex perthousand Scaron
  guilsinglleft OE bullet Zcaron bullet bullet quoteleft quoteright quotedblleft quotedblright bullet endash emdash
  tilde trademark scaron guilsinglright oe bullet zcaron Ydieresis
  space exclamdown cent sterling currency yen brokenbar section dieresis copyright ordfeminine guillemotleft
  logicalnot hyphen registered macron degree plusminus twosuperior threesuperior acute mu paragraph periodcentered
  cedilla onesuperior ordmasculine guillemotright onequarter onehalf threequarters questiondown
  Agrave Aacute Acircumflex Atilde Adieresis Aring AE Ccedilla Egrave Eacute Ecircumflex Edieresis Igrave Iacute
  Icircumflex Idieresis Eth Ntilde Ograve Oacute Ocircumflex Otilde Odieresis multiply Oslash Ugrave Uacute
  Ucircumflex Udieresis Yacute Thorn germandbls
  agrave aacute acircumflex atilde adieresis aring ae ccedilla egrave eacute ecircumflex edieresis igrave iacute
  icircumflex idieresis eth ntilde ograve oacute ocircumflex otilde odieresis divide oslash ugrave uacute
  ucircumflex udieresis yacute thorn ydieresis)
list(LENGTH names n)
if(NOT n EQUAL 224)
  message(FATAL_ERROR "WinAnsi table holds ${n} names, not 224")
endif()
set(out "// Written by platform/crpe/QLXCrpeFonts.cmake from ${AFM_DIR}: do not edit.\n")
string(APPEND out "#include \"platform/crpe/QLXCrpeFonts.h\"\n\nconst unsigned short kQLXCrpeWidths[12][256] = {\n")
foreach(font ${fonts})
  set(afm ${AFM_DIR}/${font}.afm)
  if(NOT EXISTS ${afm})
    message(FATAL_ERROR "${afm} is missing: tools/setup installs fonts-urw-base35")
  endif()
  file(STRINGS ${afm} lines REGEX "^C ")
  foreach(line ${lines})
    if(line MATCHES "WX ([0-9]+) ; N ([A-Za-z0-9_.]+) ;")
      set(w_${CMAKE_MATCH_2} ${CMAKE_MATCH_1})
    endif()
  endforeach()
  string(APPEND out "    // ${font}\n    {")
  foreach(i RANGE 0 31)
    string(APPEND out "0,")
  endforeach()
  foreach(name ${names})
    if(NOT DEFINED w_${name})
      message(FATAL_ERROR "${afm} has no glyph ${name}")
    endif()
    string(APPEND out "${w_${name}},")
  endforeach()
  string(APPEND out "},\n")
  foreach(name ${names})
    unset(w_${name})
  endforeach()
endforeach()
string(APPEND out "};\n")
file(WRITE ${OUT}.tmp "${out}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUT}.tmp ${OUT})
file(REMOVE ${OUT}.tmp)
