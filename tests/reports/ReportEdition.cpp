// The edition the shell's code asks; the programs define it (the page
// tests take it from the tree's test window).
extern "C" const bool lumtrakDataWarehouse = true;
