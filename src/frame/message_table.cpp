// The component's message texts, French under the id and English under id + 10000.
// Bytes are Windows-1252, exactly as the host shows them.
#include "frame/messages.h"

namespace tvstd {

// Holds the compiled-in texts that BuiltinMessage searches from the top, returning the first row
// whose id matches. LoadWork and LoadTableString come here last, after a module's string table
// and, in LoadWork, the instance's message file. An id above 10000 has 10000 taken off and selects
// the English column whatever the language: 10014 finds row 14 and gives "The file %-.60s cannot
// be found." The rows are constants pointing at string literals, so a returned pointer stays valid
// for the whole run and is not to be freed.
const MessageText kMessageTable[] = {
    {1, "Date invalide", "Invalid Date"},
    {2, "Heure invalide", "Invalid Hour"},
    {3, "Dimanche", "Sunday"},
    {4, "Lundi", "Monday"},
    {5, "Mardi", "Tuesday"},
    {6, "Mercredi", "Wednesday"},
    {7, "Jeudi", "Thursday"},
    {8, "Vendredi", "Friday"},
    {9, "Samedi", "Saturday"},
    {10,
     "Le fichier %-.60s est d\xE9"
     "crit \"en lecture seule\". Sa modification est donc impossible.",
     "The file %-.60s is described as \"read only\". It cannot be modified."},
    {11,
     "Le r\xE9pertoire %-.60s existe d\xE9j\xE0. Impossible de le cr\xE9"
     "er.",
     "The directory %-.60s already exists.It cannot be created."},
    {12, "Erreur interne: Param\xE8tres d'ouverture de fichier incorrects.\x0D\x0A(PDI 00007)",
     "Internal error : wrong open file parameter.\x0D\x0A(PDI 00007)"},
    {13,
     "Le nombre de fichiers ouverts actuellement d\xE9passe la configuration de votre "
     "machine.\x0D\x0AModifiez la valeur du param\xE8tre FILES=?? dans le fichier C:\\CONFIG.SYS "
     "(par exemple FILES=50).",
     "Too many openned files.\x0D\x0AModify the parameter FILES=?? in the filer C:\\CONFIG.SYS "
     "(for exemple FILES=50)."},
    {14, "Le fichier %-.60s n'est pas trouv\xE9.", "The file %-.60s cannot be found."},
    {15, "Erreur interne: Impossible d'ouvrir le fichier %-.60s.\x0D\x0A(PDI 00006)",
     "Internal error: Cannot open file %-.60s.\x0D\x0A(PDI 00006)"},
    {16,
     "Erreur interne: Erreur de positionnement dans le fichier de handle %d.\x0D\x0A(PDI 00014)",
     "Internal error: Seek error in file with handle %d.\x0D\x0A(PDI 00014)"},
    {17, "Erreur interne. Erreur de fermeture handle %d.\x0D\x0A(PDI 00015)",
     "Internal error. closing handle error %d.\x0D\x0A(PDI 00015)"},
    {18, "Erreur interne. Erreur destruction du fichier %-.60s.\x0D\x0A(PDI 00016)",
     "Internal error. Error deleting file %-.60s.\x0D\x0A(PDI 00016)"},
    {19,
     "Erreur interne. Erreur lors du changement de nom du fichier %-.60s en %-.60s.\x0D\x0A(PDI "
     "00017)",
     "Internal error. Error while renaming file %-.60s in %-.60s.\x0D\x0A(PDI 00017)"},
    {20,
     "Erreur interne: Tentative de d\xE9placement de %-.60s vers un autre device.\x0D\x0A(PDI "
     "00018)",
     "Internal error: Trying to move %-.60s to another device.\x0D\x0A(PDI 00018)"},
    {21, "Erreur interne: Probl\xE8me de lecture sur le handle %d.\x0D\x0A(PDI 00010)",
     "Internal error: problem reading on handle %d.\x0D\x0A(PDI 00010)"},
    {22,
     "Erreur interne. Probl\xE8me d'\xE9"
     "criture sur le handle %d.\x0D\x0A(PDI 00011)",
     "Internal error. problem  writing on handle %d.\x0D\x0A(PDI 00011)"},
    {23, "Borne incorrecte", "Bad limit"},
    {24, "Janvier", "January"},
    {25, "F\xE9vrier", "February"},
    {26, "Mars", "March"},
    {27, "Avril", "April"},
    {28, "Mai", "May"},
    {29, "Juin", "June"},
    {30, "Juillet", "July"},
    {31, "Ao\xFBt", "August"},
    {32, "Septembre", "September"},
    {33, "Octobre", "October"},
    {34, "Novembre", "November"},
    {35,
     "D\xE9"
     "cembre",
     "December"},
    {36, "Erreur d'allocation m\xE9moire.", "Memory Allocation Failure"},
    {37, "Le fichier %s est introuvable.", "File %s not found"},
    {38, "Ne peut ouvrir le fichier %s.", "Can't open %s file"},
    {39, "Le fichier %s n'est pas au format Excel.", "File %s is not an Excel File."},
    {40, "Impossible de lire les fichiers au format Excel 2.", "Cannot Read Excel 2 File Format"},
    {41, "Erreur pendant la lecture de 1 octet dans un enregistrement BIFF.",
     "Error while reading 1 Byte in BIFF record"},
    {42, "Erreur pendant la lecture de 2 octets dans un enregistrement BIFF.",
     "Error while reading 2 Bytes in BIFF record"},
    {43, "Une erreur est survenue pendant la lecture d'un BIFF %s.",
     "Error while reading %s BIFF record Data"},
    {44,
     "Mauvaise longueur de donn\xE9"
     "es pour un enregistrment BIFF %s.",
     "Invalid data length for a %s BIFF Record"},
    {45, "Une Erreur est survenue pendant la lecture de la valeur d'un BIFF %s.",
     "Error while reading %s Value"},
    {46,
     "Aucune cellule trouv\xE9"
     "e dans la feuille Excel.",
     "No Cell found in sheet"},
    {47,
     "Erreur de param\xE8tre pendant la r\xE9"
     "cup\xE9ration des noms de champs.",
     "Invalid Parameter when getting Field Name"},
    {48,
     "Erreur de param\xE8tre pendant la r\xE9"
     "cup\xE9ration du contenu des cellules.",
     "Invalid Parameter when getting Cell Data"},
    {49,
     "Ce format de feuille excel n'est pas support\xE9. Pour acc\xE9"
     "der aux donn\xE9"
     "es, sauvegardez la feuille avec excel en utilisant un format de fichier ant\xE9rieur (Excel "
     "95 par exemple).",
     "This Excel file format is not supported. In order to access data, use Excel to save the "
     "sheet using an older file format (such as Excel 95)."},
    {50,
     "L'algorithme de cryptage sp\xE9"
     "cifi\xE9 n'existe pas.",
     "This crypting algorithme does not exist."},
    {51, "Erreur lors de la copie de fichier.", "Error while copying file."},
    {52,
     "Impossible de cr\xE9"
     "er un fichier temporaire.",
     "Cannot create temporary file."},
    {53, "Erreur lors de l'ouverture du fichier.", "Cannot open file."},
    {54, "Erreur de lecture dans le fichier.", "Error while reading in file."},
    {55,
     "Erreur d'\xE9"
     "criture dans le fichier.",
     "Error while writing in file."},
    {56, "Impossible d'initialiser l'algortihme de cryptage.", "Cannot init crypting algorithm."},
    {57, "Erreur lors de l'encodage du fichier.", "Error while encoding file."},
    {58,
     "Erreur lors du d\xE9"
     "codage du fichier.",
     "Error while decoding file."},
    {59, "Erreur d'allocation m\xE9moire.", "Out of memory."},
    {60,
     "Vous devez sp\xE9"
     "cifier un mot de passe non vide.",
     "Empty passwords are forbidden."},
    {61,
     "Impossible de d\xE9"
     "crypter le fichier. Le fichier est corrompu ou le mot de passe que vous avez sp\xE9"
     "cifi\xE9 est erron\xE9.",
     "Impossible to uncrypt file. Corrupted file or incorrect password."},
    {79, "param\xE8tre n\xE9gatif", "negative parameter"},
    {80, "Pas assez de m\xE9moire pour g\xE9rer la fen\xEAtre.\x0D\x0A(PDI 00052)\x0D\x0A",
     "Not enought memory to handle the window.\x0D\x0A(PDI 00052)\x0D\x0A"},
    {81,
     "Erreur interne. Table des noms de META fichiers satur\xE9"
     "e.\x0D\x0A(PDI 00046)",
     "Internal error. META file table is full.\x0D\x0A(PDI 00046)"},
    {82, "Erreur interne. M\xE9ta-fichier d\xE9j\xE0 ouvert. %s.\x0D\x0A(PDI 00048)",
     "Internal error. META file already openned. %s.\x0D\x0A(PDI 00048)"},
    {83, "Erreur interne. Handle %d invalide.\x0D\x0A(PDI 00051)",
     "Internal error. Handle %d invalid.\x0D\x0A(PDI 00051)"},
    {84,
     "La zone m\xE9moire %s n'a pas \xE9t\xE9 cr\xE9\xE9"
     "e (utilisez la fonction 'MemCree').",
     "Memory zone %s has not been created (use the function 'MemCreate')."},
    {85, "%s", "%s"},
    {86, "num\xE9ro de fichier sup\xE9rieur au nombre de fichiers disponibles",
     "Asked file number is greater than then available"},
    {87, "Handle de fen\xEAtre non valide", "Invalid window Handle."},
    {88, "La zone m\xE9moire n'existe pas o\xF9 est vide.", "Memory zone is invalid or empty."},
    {89, "les taux de change n'ont pas \xE9t\xE9 initialis\xE9s.", "Change rates not intialized."},
    {90, "La devise n'existe pas.", "Bad Devise identifier."},
    {91, "Pas d'erreur", "No error"},
    {92, "Le chemin donn\xE9 en param\xE8tre \xE0 la fonction n'existe pas", "Invalid path"},
    {93, "Acc\xE8s interdit", "Access denied"},
    {94, "Le fichier d'archive est corrompu", "Archive file corrupted"},
    {95, "Le fichier n'existe pas dans l'archive", "File does not exist in archive"},
    {96,
     "Impossible d'\xE9"
     "crire dans le fichier d'archive",
     "Cannot write in archive"},
    {97, "Les fichiers de sous-archive ne sont pas dans l'ordre",
     "Archive files corrupted. Invalid order"},
    {98, "Fichier d\xE9j\xE0 pr\xE9sent dans l'archive", "File already in archive"},
    {99, "On a tent\xE9 d'archiver le fichier d'archive",
     "Cannot add the archive file inside itself"},
    {100, "Op\xE9ration interdite en mono-archive", "Forbidden operation in mono-archive mode"},
    {101, "Op\xE9ration interdite en multi-disques", "Forbidden operation in multi-disk mode"},
    {102, "L'archive est ouverte en lecture seule", "Read-only archive "},
    {103, "Taille de sous-archive invalide", "Invalid size"},
    {104, "L'archive existe d\xE9j\xE0", "Archive already exists"},
    {105, "L'archive n'existe pas", "Archive does not exists"},
    {106,
     "Erreur interne : Archive pas attach\xE9"
     "e",
     "Internal error : unattached archive"},
    {107,
     "Erreur interne : Erreur en d\xE9"
     "compresion",
     "Internal error : uncompresssion failed"},
    {108, "Les fonctions d'archivage n'existent qu'en 32 bits",
     "This function is available only in 32-bit mode"},
    {109, "Veuillez ins\xE9rer la disquette %i", "Please insert disk %i"},
    {110, "Date-heure invalide", "Invalid date-time"},
    {111, "Les fonctions de cryptage ne sont disponibles qu'en mode 32 bits.",
     "This function is available in 32-bit mode only."},
    {112,
     "La cha\xEEne que vous avez sp\xE9"
     "cifi\xE9 est trop longue.",
     "String too long"},
    {113, "%s", "%s"},
};

// Number of rows, not the highest id: ids run 1 to 61 and then 79 to 113, so 61 + 35 gives 96.
// Loops must therefore compare each row's id and not use the id as an index. The division has to
// stand here, after the array, because the header declares the table without a bound and sizeof
// cannot measure it elsewhere. Adding a row updates the count by itself. The extern declarations
// in that header also give these two constants external linkage; without them, const at namespace
// scope would be private to this source.
const size_t kMessageCount = sizeof(kMessageTable) / sizeof(kMessageTable[0]);

}  // namespace tvstd
