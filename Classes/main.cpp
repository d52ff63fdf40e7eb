#include "Classes/PlayerHost.h"

int main(int argc, char** argv)
{
    return PlayerHostMain(argc, argv);
}
