#pragma once

class Person;

// Fills the target's empty details from the source: the text fields whose trimmed value is
// empty, the height, and a birthday the target lacks (or only its year, when month, day and
// calendar agree). Names, relation, scope and identity stay. True when anything changed.
bool fillMissingDetails(Person &target, const Person &source);
