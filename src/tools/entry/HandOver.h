#pragma once

// tarvo-admin is a small program that runs the codec's commands itself and hands every other
// command to the full command program, which links the data layer, the reports and the rest.

// The full command program's file name: beside tarvo-admin in a build tree or a copied folder,
// in the package's private folder once installed.
inline constexpr char Programa_Completo[] = "tarvo-admin-full";

// Set for the full program to the folder of the tarvo-admin the user ran, whose program folder
// it takes as its own (rede.ini, tarvo.conf); it removes the variable on start.
inline constexpr char Pasta_Entrada_Var[] = "TARVO_ADMIN_ENTRY_DIR";

// Replaces this process with the full program, with the same arguments and environment (and the
// variable above). Returns only when that fails, having said why: the exit status.
int Entrega_Comando(char** argv);
