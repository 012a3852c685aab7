// Identifiers of every control, menu and menu item of the three panel resource
// files. Each identifier's name is also the objectName of its widget, menu or
// action in the resource file; a panel's controls share the panel's objectName
// as prefix (SLOTP_ENABLE lies on the panel SLOTP).
#pragma once

// The single list of identifiers, expanded once per use with a caller-supplied X. ControlId below
// turns each entry into an enumerator, and RegisterQuarvelControlNames turns it into a value and
// name pair through the # operator, so enum and names stay in step. List order fixes the numbers:
// counting from 1, MAINP_TIMER is 1, PAGEPC4_NAME 2 and PAGEPC4_DATA1 3. Inserting an entry
// renumbers every later one. Every line but the last ends in a backslash, so a new last entry
// needs one added to the line before it.
#define QUARVEL_CONTROL_IDS(X)                                                                     \
    /* main panel */                                                                               \
    X(MAINP_TIMER)                                                                                 \
    /* sensor display panel */                                                                     \
    X(PAGEPC4_NAME)                                                                                \
    X(PAGEPC4_DATA1)                                                                               \
    X(PAGEPC4_DATA2)                                                                               \
    X(PAGEPC4_DATA3)                                                                               \
    X(PAGEPC4_DATA4)                                                                               \
    X(PAGEPC4_DATA5)                                                                               \
    X(PAGEPC4_DATA6)                                                                               \
    X(PAGEPC4_DATA7)                                                                               \
    X(PAGEPC4_DATA8)                                                                               \
    X(PAGEPC4_DATA9)                                                                               \
    X(PAGEPC4_DATA10)                                                                              \
    X(PAGEPC4_DATA11)                                                                              \
    X(PAGEPC4_DATA12)                                                                              \
    X(PAGEPC4_DATA13)                                                                              \
    X(PAGEPC4_DATA14)                                                                              \
    X(PAGEPC4_DATA15)                                                                              \
    X(PAGEPC4_DATA16)                                                                              \
    X(PAGEPC4_SAMPLES)                                                                             \
    X(PAGEPC4_FAILURE)                                                                             \
    X(PAGEPC4_STATUS)                                                                              \
    X(PAGEPC4_COMPORT)                                                                             \
    X(PAGEPC4_IPADDRESS)                                                                           \
    /* sensor summary panel */                                                                     \
    X(PAGEPC8_NAME)                                                                                \
    X(PAGEPC8_SAMPLES)                                                                             \
    X(PAGEPC8_FAILURE)                                                                             \
    X(PAGEPC8_STATUS)                                                                              \
    X(PAGEPC8_DECORATION)                                                                          \
    /* sensor slot panel */                                                                        \
    X(SLOTP_CAPTION)                                                                               \
    X(SLOTP_ENABLE)                                                                                \
    X(SLOTP_NAME)                                                                                  \
    X(SLOTP_CONNECTION)                                                                            \
    X(SLOTP_PROTOCOL)                                                                              \
    X(SLOTP_COMPORT)                                                                               \
    X(SLOTP_BAUDRATE)                                                                              \
    X(SLOTP_IPADDRESS)                                                                             \
    X(SLOTP_PORTNUMBER)                                                                            \
    /* product parameter panel */                                                                  \
    X(PRODPARAP_ENABLE1)                                                                           \
    X(PRODPARAP_ENABLE2)                                                                           \
    X(PRODPARAP_ENABLE3)                                                                           \
    X(PRODPARAP_ENABLE4)                                                                           \
    X(PRODPARAP_ENABLE5)                                                                           \
    X(PRODPARAP_ENABLE6)                                                                           \
    X(PRODPARAP_ENABLE7)                                                                           \
    X(PRODPARAP_ENABLE8)                                                                           \
    X(PRODPARAP_ENABLE9)                                                                           \
    X(PRODPARAP_ENABLE10)                                                                          \
    X(PRODPARAP_TEXT1)                                                                             \
    X(PRODPARAP_TEXT2)                                                                             \
    X(PRODPARAP_TEXT3)                                                                             \
    X(PRODPARAP_TEXT4)                                                                             \
    X(PRODPARAP_TEXT5)                                                                             \
    X(PRODPARAP_TEXT6)                                                                             \
    X(PRODPARAP_TEXT7)                                                                             \
    X(PRODPARAP_TEXT8)                                                                             \
    X(PRODPARAP_TEXT9)                                                                             \
    X(PRODPARAP_TEXT10)                                                                            \
    /* output file configuration panel */                                                          \
    X(OUTPUTP_SAVEDATA)                                                                            \
    X(OUTPUTP_SELDIR)                                                                              \
    X(OUTPUTP_DIRECTORY)                                                                           \
    X(OUTPUTP_EXTENSION)                                                                           \
    X(OUTPUTP_MANUAL)                                                                              \
    X(OUTPUTP_AUTOMATIC)                                                                           \
    X(OUTPUTP_PARAMINFILE1)                                                                        \
    X(OUTPUTP_PARAMINFILE2)                                                                        \
    X(OUTPUTP_PARAMINFILE3)                                                                        \
    X(OUTPUTP_PARAMINFILE4)                                                                        \
    X(OUTPUTP_PARAMINFILE5)                                                                        \
    X(OUTPUTP_PARAMINFILE6)                                                                        \
    X(OUTPUTP_PARAMINFILE7)                                                                        \
    X(OUTPUTP_PARAMINFILE8)                                                                        \
    X(OUTPUTP_PARAMINFILE9)                                                                        \
    X(OUTPUTP_PARAMINFILE10)                                                                       \
    X(OUTPUTP_DATASAVE1)                                                                           \
    X(OUTPUTP_DATASAVE2)                                                                           \
    X(OUTPUTP_DATASAVE3)                                                                           \
    X(OUTPUTP_DATASAVE4)                                                                           \
    X(OUTPUTP_DATASAVE5)                                                                           \
    X(OUTPUTP_DATASAVE6)                                                                           \
    X(OUTPUTP_DATASAVE7)                                                                           \
    X(OUTPUTP_DATASAVE8)                                                                           \
    X(OUTPUTP_DATASAVE9)                                                                           \
    X(OUTPUTP_DATASAVE10)                                                                          \
    X(OUTPUTP_DATASAVE11)                                                                          \
    X(OUTPUTP_DATASAVE12)                                                                          \
    X(OUTPUTP_DATASAVE13)                                                                          \
    X(OUTPUTP_DATASAVE14)                                                                          \
    X(OUTPUTP_DATASAVE15)                                                                          \
    X(OUTPUTP_DATASAVE16)                                                                          \
    X(OUTPUTP_DECORATION)                                                                          \
    /* record mode configuration panel */                                                          \
    X(RECCONFP_MODE)                                                                               \
    X(RECCONFP_INTERVAL)                                                                           \
    X(RECCONFP_COUNT)                                                                              \
    /* connection set-up panel */                                                                  \
    X(COMCONFP_TARGET)                                                                             \
    X(COMCONFP_PROTOCOL)                                                                           \
    X(COMCONFP_COMPORT)                                                                            \
    X(COMCONFP_BAUDRATE)                                                                           \
    X(COMCONFP_IPADDRESS)                                                                          \
    X(COMCONFP_PORTNUMBER)                                                                         \
    X(COMCONFP_TRY)                                                                                \
    X(COMCONFP_ASSIGN)                                                                             \
    X(COMCONFP_STATUS)                                                                             \
    /* password entry panel */                                                                     \
    X(PASSWORDP_PASSWORD)                                                                          \
    /* change-password panel */                                                                    \
    X(CHANGEPWP_CURRENT)                                                                           \
    X(CHANGEPWP_NEW)                                                                               \
    X(CHANGEPWP_CONFIRM)                                                                           \
    X(CHANGEPWP_PROTECTION)                                                                        \
    X(CHANGEPWP_SAVE)                                                                              \
    /* main panel menu bar: menus, each followed by its items */                                   \
    X(MENUBAR_FILE)                                                                                \
    X(MENUBAR_FILE_LOAD)                                                                           \
    X(MENUBAR_FILE_SAVE)                                                                           \
    X(MENUBAR_FILE_STARTUP)                                                                        \
    X(MENUBAR_CONFIGURE)                                                                           \
    X(MENUBAR_CONFIGURE_SENSORS)                                                                   \
    X(MENUBAR_CONFIGURE_PRODUCT)                                                                   \
    X(MENUBAR_CONFIGURE_OUTPUT)                                                                    \
    X(MENUBAR_CONFIGURE_RECMODE)                                                                   \
    X(MENUBAR_PASSWORD)                                                                            \
    X(MENUBAR_PASSWORD_LOCK)                                                                       \
    X(MENUBAR_PASSWORD_ENTER)                                                                      \
    X(MENUBAR_PASSWORD_CHANGE)                                                                     \
    X(MENUBAR_RUN)                                                                                 \
    X(MENUBAR_RUN_START)                                                                           \
    X(MENUBAR_RUN_PAUSE)                                                                           \
    X(MENUBAR_RUN_CONTINUE)                                                                        \
    X(MENUBAR_RUN_STOP)                                                                            \
    X(MENUBAR_PRINT)                                                                               \
    X(MENUBAR_PRINT_CONFIG)                                                                        \
    X(MENUBAR_PRINT_MONITOR)                                                                       \
    X(MENUBAR_VIEW)                                                                                \
    X(MENUBAR_VIEW_PAGE1)                                                                          \
    X(MENUBAR_VIEW_PAGE2)                                                                          \
    X(MENUBAR_VIEW_SUMMARY)

// One number space for controls, menus and menu items alike, which lets a menu id such as
// MENUBAR_FILE and an item id such as MENUBAR_RUN_START sit in the same dimming table.
// CONTROL_ID_END closes the list one past the last entry. CONTROL_ID_END - 1 therefore equals the
// number of entries, the same count the name table holds.
enum ControlId {
    // Zero is kept free, so a zero-initialised id names no control; the first listed entry gets 1.
    CONTROL_ID_NONE = 0,
// Expands each X(name) to a bare enumerator followed by a comma, letting the compiler number the
// entries consecutively.
#define QUARVEL_ENUM_ENTRY(name) name,
    // The helper is undefined straight after the expansion, so the same helper name can be defined
    // again for another expansion of the list.
    QUARVEL_CONTROL_IDS(QUARVEL_ENUM_ENTRY)
#undef QUARVEL_ENUM_ENTRY
        CONTROL_ID_END
};

// Numbered controls, n counted from 1.
constexpr int PAGEPC4_DATA(int n)
{
    // Relies on PAGEPC4_DATA1 to PAGEPC4_DATA16 being adjacent in the list: PAGEPC4_DATA(3) is
    // PAGEPC4_DATA1 + 2, which is PAGEPC4_DATA3. n is not checked, so it must lie in 1 to 16;
    // PAGEPC4_DATA(0) gives PAGEPC4_NAME and PAGEPC4_DATA(17) gives PAGEPC4_SAMPLES.
    return PAGEPC4_DATA1 + n - 1;
}
// Being constexpr, these helpers can appear in constant expressions such as case labels and array
// sizes.
constexpr int PRODPARAP_ENABLE(int n)
{
    // n from 1 to 10; PRODPARAP_ENABLE(10) is PRODPARAP_ENABLE10, while 11 would reach
    // PRODPARAP_TEXT1.
    return PRODPARAP_ENABLE1 + n - 1;
}
constexpr int PRODPARAP_TEXT(int n)
{
    // n from 1 to 10; PRODPARAP_TEXT(11) would reach OUTPUTP_SAVEDATA, the first entry of the next
    // panel.
    return PRODPARAP_TEXT1 + n - 1;
}
constexpr int OUTPUTP_PARAMINFILE(int n)
{
    // n from 1 to 10; OUTPUTP_PARAMINFILE(11) would give OUTPUTP_DATASAVE1.
    return OUTPUTP_PARAMINFILE1 + n - 1;
}
constexpr int OUTPUTP_DATASAVE(int n)
{
    // n from 1 to 16; OUTPUTP_DATASAVE(17) would give OUTPUTP_DECORATION.
    return OUTPUTP_DATASAVE1 + n - 1;
}

// Registers the names above with the platform layer (RegisterControlNames).
void RegisterQuarvelControlNames();
