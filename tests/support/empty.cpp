// Gives this otherwise empty source one symbol with external linkage.
int vardeck_test_support_anchor = 0;
