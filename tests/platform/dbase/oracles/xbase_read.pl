#!/usr/bin/perl
# Reads a dBASE table with Perl's XBase module and prints one JSON line per live record:
# the values in field order, text decoded from the given code page.
use strict;
use warnings;
use XBase;
use Encode qw(decode);
use JSON::PP;

my ($file, $codepage) = @ARGV;
my $table = XBase->new($file) or die XBase->errstr;
my @types = $table->field_types;
my $json = JSON::PP->new->canonical->allow_nonref;
binmode STDOUT, ':raw';
for my $i (0 .. $table->last_record) {
    my ($deleted, @values) = $table->get_record($i);
    die $table->errstr unless defined $deleted;
    next if $deleted;
    my @out;
    for my $n (0 .. $#values) {
        my $v = $values[$n];
        my $t = $types[$n];
        if (!defined $v || ($t =~ /[CM]/ && $v eq '')) { push @out, undef; next; }
        if ($t eq 'L') { push @out, ($v ? JSON::PP::true : JSON::PP::false); next; }
        if ($t eq 'N' || $t eq 'F') { push @out, 0 + $v; next; }
        $v =~ s/ +$// if $t eq 'C';
        push @out, decode($codepage, $v);
    }
    print $json->utf8->encode(\@out), "\n";
}
