#!/usr/bin/perl
# Fills the empty tables made by "dorvane-tables create DIR" with a few readers, groups and users,
# written with Perl's XBase module as another program would.  Usage: sample-tables.pl DIR [USERS]
# USERS (at least 5) makes that many users: the five named below, then made-up ones.
use strict;
use warnings;
use utf8;
use XBase;
use Encode qw(encode);

my ($dir, $count) = @ARGV;
die "usage: sample-tables.pl DIR [USERS]\n" unless defined $dir;
die "sample-tables.pl: USERS is a number from 5 to 65535\n"
    if defined $count && ($count !~ /^\d+$/ || $count < 5 || $count > 65535);
sub text { return encode('cp1250', shift) }

my @readers = (['Main entrance', 5], ['Office', 3], ['Server room', 2], ['Warehouse gate', 10]);
my $table = XBase->new("$dir/sprzet.dbf") or die XBase->errstr;
for my $i (0 .. $#readers) {    # ID_CZYT, NAME, TIME, MIEJSCE, PROX, EMULACJA
    $table->set_record($i, $i + 1, text($readers[$i][0]), $readers[$i][1], undef, 0, 0) or die $table->errstr;
}
$table->close;

my @groups = (['Staff', 1, 2], ['Administrators', 1, 2, 3, 4], ['Deliveries', 1, 4]);
$table = XBase->new("$dir/grupa.dbf") or die XBase->errstr;
for my $i (0 .. $#groups) {    # ID_GRUPY, NAME, NOTES, P1..P96
    my ($name, @readers) = @{ $groups[$i] };
    my %right = map { $_ => 1 } @readers;
    $table->set_record($i, $i + 1, text($name), undef, map { $right{$_} ? 1 : 0 } 1 .. 96)
        or die $table->errstr;
}
$table->close;

my @users = (
    ['Kowalska', 'Anna', 'Administrators', 0], ['Nowak', 'Piotr', 'Staff', 1],
    ['Wiśniewski', 'Jan', 'Staff', 0], ['Dvořák', 'Tomáš', 'Deliveries', 0],
    ['Horváth', 'Éva', 'Staff', 2],
);
my @surnames = ('Zieliński', 'Wójcik', 'Kamiński', 'Lewandowski', 'Dąbrowski', 'Kozłowski', 'Jankowski',
                'Mazur', 'Krawczyk', 'Grabowski', 'Pawłowski', 'Michalski', 'Król', 'Wieczorek', 'Jabłoński');
my @names = ('Adam', 'Barbara', 'Celina', 'Dariusz', 'Ewa', 'Filip', 'Grażyna', 'Henryk', 'Irena',
             'Józef', 'Katarzyna', 'Łukasz', 'Małgorzata', 'Zbigniew');
my @groupNames = ('Staff', 'Administrators', 'Deliveries');
for (my $i = @users; defined $count && $i < $count; ++$i) {
    push @users, [$surnames[$i % @surnames], $names[int($i / @surnames) % @names], $groupNames[$i % 3], 0];
}
$table = XBase->new("$dir/osoby.dbf") or die XBase->errstr;
for my $i (0 .. $#users) {    # NUMBER, SURNAME, NAME, GROUP, INDEX, INFO
    my ($surname, $name, $group, $index) = @{ $users[$i] };
    $table->set_record($i, $i + 1, text($surname), text($name), text($group), $index, undef)
        or die $table->errstr;
}
$table->close;
