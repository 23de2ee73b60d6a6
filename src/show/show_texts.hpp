#pragma once

// The show's own words: the credit line of the device menu, the title lines, the
// phone list, the credits and the scroll text. Each has the exact length its
// screen layout needs; the static_asserts in show_data.hpp hold them to it.
// Characters are code page 437; 0xC4 is the horizontal line, 0x10 and 0x11 the
// pointing triangles.

namespace dravel::texts {

inline constexpr char credit_line[] = "Code, music, graphics and fonts by the Dravel project";

inline constexpr const char* title_lines[14] = {
    "     \xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4 D R A V E L \xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4     ",
    "      The Dravel project presents      ",
    "      a music demo in four scenes      ",
    "       for the VGA and a 1991 PC       ",
    " four channels, eight bits, one timer  ",
    "    played from the timer interrupt    ",
    "    through a DAC, a Sound Blaster     ",
    "       or the humble PC speaker        ",
    "      code: the Dravel engineers       ",
    "   music: synthesized, note by note    ",
    "  graphics: integer maths and pixels   ",
    "      no recorded sound was used       ",
    "    now turn it up and sit back...     ",
    "      \x10 here comes the scroller \x11      ",
};

// Fictional numbers from the 555-0100 to 555-0199 range.
inline constexpr const char* phone_lines[5] = {
    "Sunset Grid Node .......... 555-0100",   "Square Wave Society ....... 555-0123",
    "Retrace Club Hotline ...... 555-0147",   "Eight Bit Pixel Shop .... 555-0168",
    "The Dravel Project ........ 555-0199  ",
};

inline constexpr const char* credit_lines[5] = {
    "THE DRAVEL PROJECT TEAM",   "CODE: SYSTEMS", "MUSIC: A SYNTH", "PIXELS AND FONTS BY HAND ",
    "THANKS FOR WATCHING, BYE!",
};

// 949 characters. The scroller font holds A to Z at glyphs 0 to 25, the digits 0 to
// 9 at glyphs 26 to 35 and the signs . , ! ? ' - : ( ) / & + at glyphs 36 to 47; a
// sign is written as the code that selects its glyph, 0x41 + glyph:
//   0-9 -> [ \ ] ^ _ ` a b c d     . , ! ? ' - : ( ) / & + -> e f g h i j k l m n o p
// The text reads:
//   WELCOME TO DRAVEL! THIS IS THE SCROLLER, THE HEART OF EVERY DEMO... WHAT YOU HEAR IS
//   A FOUR-CHANNEL MODULE, MIXED ONE SAMPLE AT A TIME INSIDE THE TIMER INTERRUPT, UP TO
//   25000 TIMES A SECOND, AND SENT TO A DAC ON THE PRINTER PORT, A SOUND BLASTER OR THE
//   PC SPEAKER. NO VOLUME SLIDES, NO ARPEGGIO EFFECT: EVERY CHORD IS WRITTEN OUT NOTE BY
//   NOTE, AND EVERY DRUM CARRIES ITS OWN DECAY. THE LETTERS YOU ARE READING ARE 16 BY 16
//   DOTS IN SIXTEEN SHADES OF BLUE, DRAWN ONE COLUMN PER FRAME WHILE THE SCREEN PANS
//   FOUR PIXELS TO THE LEFT - NOTHING IS EVER COPIED. THE BARS BELOW JUMP WITH EACH NOTE
//   AND SINK ONE STEP PER FRAME, SEVENTY TIMES A SECOND. THE SUNSET, THE FONTS AND THE
//   MUSIC WERE MADE FROM SCRATCH WITH INTEGER MATHS, SO EVERY MACHINE BUILDS THE SAME
//   BYTES. HELLO TO EVERYONE WHO STILL KNOWS WHAT IRQ 0 IS, TO ALL WHO SOLDERED A
//   RESISTOR LADDER ONTO A PRINTER PLUG, AND TO YOU FOR WATCHING! STAY TUNED FOR THE
//   PHONE LIST AND THE CREDITS...
inline constexpr char scroll_text[] =
    " WELCOME TO DRAVELg THIS IS THE SCROLLERf THE HEART OF EVERY DEMOeee WHAT YOU HE"
    "AR IS A FOURjCHANNEL MODULEf MIXED ONE SAMPLE AT A TIME INSIDE THE TIMER INTERRU"
    "PTf UP TO ]`[[[ TIMES A SECONDf AND SENT TO A DAC ON THE PRINTER PORTf A SOUND B"
    "LASTER OR THE PC SPEAKERe NO VOLUME SLIDESf NO ARPEGGIO EFFECTk EVERY CHORD IS W"
    "RITTEN OUT NOTE BY NOTEf AND EVERY DRUM CARRIES ITS OWN DECAYe THE LETTERS YOU A"
    "RE READING ARE \\a BY \\a DOTS IN SIXTEEN SHADES OF BLUEf DRAWN ONE COLUMN PER FRA"
    "ME WHILE THE SCREEN PANS FOUR PIXELS TO THE LEFT j NOTHING IS EVER COPIEDe THE B"
    "ARS BELOW JUMP WITH EACH NOTE AND SINK ONE STEP PER FRAMEf SEVENTY TIMES A SECON"
    "De THE SUNSETf THE FONTS AND THE MUSIC WERE MADE FROM SCRATCH WITH INTEGER MATHS"
    "f SO EVERY MACHINE BUILDS THE SAME BYTESe HELLO TO EVERYONE WHO STILL KNOWS WHAT"
    " IRQ [ ISf TO ALL WHO SOLDERED A RESISTOR LADDER ONTO A PRINTER PLUGf AND TO YOU"
    " FOR WATCHINGg STAY TUNED FOR THE PHONE LIST AND THE CREDITSeee      ";

}  // namespace dravel::texts
