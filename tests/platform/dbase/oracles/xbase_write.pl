#!/usr/bin/perl
# Writes a dBASE table with memo file using Perl's XBase module: two records with text, numbers,
# logicals and memos (bytes given in Windows-1250).
use strict;
use warnings;
use utf8;
use XBase;
use Encode qw(encode);

my ($file) = @ARGV;
my $table = XBase->create(
    name => $file,
    field_names => ['NUMBER', 'SURNAME', 'ACTIVE', 'INFO', 'PRICE'],
    field_types => ['N', 'C', 'L', 'M', 'N'],
    field_lengths => [5, 30, 1, 10, 8],
    field_decimals => [0, 0, 0, 0, 2],
) or die XBase->errstr;
$table->set_record(0, 1, encode('cp1250', "Wiśniewski"), 1, encode('cp1250', "Notatka ąę\r\ndruga linia"), 12.5)
    or die $table->errstr;
$table->set_record(1, 65535, 'Smith', 0, 'x' x 1200, -3) or die $table->errstr;
$table->set_record(2, 3, 'Gone', 0, 'deleted memo', 0) or die $table->errstr;
$table->delete_record(2) or die $table->errstr;
$table->close;
