/*
 * Supplies the names of the 66 books in Spanish or English, so that a screen can label a Bible's
 * books in that Bible's language. A caller passes a language code and gets a reference to one of
 * three lists built once and kept for the whole run, so it may hold the reference without copying.
 */
#include "scripture/book_names.h"

namespace quorane::bible {

// The code must match exactly: "es" gives the Spanish list, while "ES" or "es-MX" falls through to
// the empty one.
const std::vector<std::string>& bookNamesIn(std::string_view language) {
    // Position is the book number less one, so both lists must keep the same order: index 39 is
    // book 40, "Mateo" here and "Matthew" in the English list.
    static const std::vector<std::string> spanish = {
        "Génesis", "Éxodo", "Levítico", "Números", "Deuteronomio", "Josué", "Jueces", "Rut", "1 Samuel",
        "2 Samuel", "1 Reyes", "2 Reyes", "1 Crónicas", "2 Crónicas", "Esdras", "Nehemías", "Ester", "Job",
        "Salmos", "Proverbios", "Eclesiastés", "Cantares", "Isaías", "Jeremías", "Lamentaciones", "Ezequiel",
        "Daniel", "Oseas", "Joel", "Amós", "Abdías", "Jonás", "Miqueas", "Nahúm", "Habacuc", "Sofonías", "Hageo",
        "Zacarías", "Malaquías", "Mateo", "Marcos", "Lucas", "Juan", "Hechos", "Romanos", "1 Corintios",
        "2 Corintios", "Gálatas", "Efesios", "Filipenses", "Colosenses", "1 Tesalonicenses", "2 Tesalonicenses",
        "1 Timoteo", "2 Timoteo", "Tito", "Filemón", "Hebreos", "Santiago", "1 Pedro", "2 Pedro", "1 Juan",
        "2 Juan", "3 Juan", "Judas", "Apocalipsis"};
    static const std::vector<std::string> english = {
        "Genesis", "Exodus", "Leviticus", "Numbers", "Deuteronomy", "Joshua", "Judges", "Ruth", "1 Samuel",
        "2 Samuel", "1 Kings", "2 Kings", "1 Chronicles", "2 Chronicles", "Ezra", "Nehemiah", "Esther", "Job",
        "Psalms", "Proverbs", "Ecclesiastes", "Song of Songs", "Isaiah", "Jeremiah", "Lamentations", "Ezekiel",
        "Daniel", "Hosea", "Joel", "Amos", "Obadiah", "Jonah", "Micah", "Nahum", "Habakkuk", "Zephaniah",
        "Haggai", "Zechariah", "Malachi", "Matthew", "Mark", "Luke", "John", "Acts", "Romans", "1 Corinthians",
        "2 Corinthians", "Galatians", "Ephesians", "Philippians", "Colossians", "1 Thessalonians",
        "2 Thessalonians", "1 Timothy", "2 Timothy", "Titus", "Philemon", "Hebrews", "James", "1 Peter",
        "2 Peter", "1 John", "2 John", "3 John", "Jude", "Revelation"};
    // A static list, because the function returns a reference and a local one would be gone by
    // then.
    static const std::vector<std::string> none;
    if (language == "es") return spanish;
    if (language == "en") return english;
    return none;
}

}  // namespace quorane::bible
