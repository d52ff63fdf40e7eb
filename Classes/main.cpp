/*
 * Hands the process arguments to KavraMain and returns its exit code.
 */
#include "Classes/KavraShell.h"

int main(int argc, char** argv)
{
    return KavraMain(argc, argv);
}
