<?php
// Interoperability check with PHP's SOAP extension: loads the WSDL document
// of IGlossixService from a running server, checks the functions and types
// that PHP reads from it, and calls all eight operations against the real
// database. Works on rows of its own (a fresh group) and removes its
// expressions again. Prints "ok - ..." per check and "ALL OK" at the end;
// exits with 1 at the first failed check.
//   php glossix_interop.php http://127.0.0.1:PORT/cgi-bin/glossixServer.cgi

function check($condition, $what, $got = null) {
    if (!$condition) {
        echo "not ok - $what\n";
        if (func_num_args() > 2) echo "  got: " . var_export($got, true) . "\n";
        exit(1);
    }
    echo "ok - $what\n";
}

function is_record($value, $fields) {
    if (!is_object($value)) return false;
    foreach ($fields as $field) if (!property_exists($value, $field)) return false;
    return true;
}

$base = $argv[1] ?? '';
check($base !== '', 'server address given');

try {
    $client = new SoapClient("$base/wsdl/IGlossixService", [
        'cache_wsdl' => WSDL_CACHE_NONE,
        'exceptions' => true,
        'connection_timeout' => 10,
    ]);

    $functions = $client->__getFunctions();
    check(count($functions) === 8, 'eight functions', $functions);
    foreach (['TGroup addGroup(string $name)', 'boolean deleteWord(int $id, string $lang)',
              'TArrayOfExpression getWordsByGroupId(int $gid, string $lang)'] as $f) {
        check(in_array($f, $functions, true), "function $f", $functions);
    }
    $types = $client->__getTypes();
    check(count($types) === 4, 'four types', $types);
    check(in_array('TGroup TArrayOfGroup[]', $types, true), 'TArrayOfGroup is an array of TGroup', $types);
    check(in_array('TExpression TArrayOfExpression[]', $types, true),
          'TArrayOfExpression is an array of TExpression', $types);

    $tag = uniqid();
    $group = $client->addGroup("PHP group $tag");
    check(is_record($group, ['id', 'group']) && is_int($group->id) && $group->id > 0, 'addGroup returns a TGroup', $group);
    check($group->group === "PHP group $tag", 'addGroup returns the name', $group);
    $gid = $group->id;

    $renamed = $client->modifyGroup($gid, "PHP group renamed $tag");
    check(is_record($renamed, ['id', 'group']) && $renamed->id === $gid && $renamed->group === "PHP group renamed $tag",
          'modifyGroup returns the renamed group', $renamed);
    check($client->modifyGroup(-7, 'nobody') === null, 'modifyGroup of a missing group returns nil');

    $en = $client->addExpression(-1, 'EN', $gid, "php word $tag");
    check(is_record($en, ['id', 'gid', 'lang', 'value']) && is_int($en->id) && $en->id > 0,
          'addExpression with id -1 returns a new number', $en);
    check($en->gid === $gid && $en->lang === 'EN' && $en->value === "php word $tag", 'addExpression returns the row', $en);
    $id = $en->id;
    $hu = $client->addExpression($id, 'HU', $gid, "php szo $tag");
    check(is_record($hu, ['id']) && $hu->id === $id, 'addExpression adds a second language under the same number', $hu);
    check($client->addExpression($id, 'HU', $gid, 'twice') === null, 'a second row for the same key returns nil');

    $changed = $client->modifyExpression($id, 'EN', $gid, "php word changed $tag");
    check(is_record($changed, ['value']) && $changed->value === "php word changed $tag",
          'modifyExpression returns the changed row', $changed);
    check($client->modifyExpression($id, 'XX', $gid, 'none') === null, 'modifyExpression of a missing row returns nil');

    $groups = $client->getGroups();
    check(is_array($groups) && count($groups) >= 1, 'getGroups returns an array', $groups);
    $found = array_values(array_filter($groups, fn($g) => is_record($g, ['id', 'group']) && $g->id === $gid));
    check(count($found) === 1 && $found[0]->group === "PHP group renamed $tag", 'getGroups holds the renamed group', $found);

    $word = $client->getWordById($id, 'EN');
    check(is_record($word, ['id', 'gid', 'lang', 'value']) && $word->value === "php word changed $tag" &&
          $word->gid === $gid, 'getWordById returns the row', $word);
    check($client->getWordById($id, 'XX') === null, 'getWordById of a missing row returns nil');

    $rows = $client->getWordsByGroupId($gid, '');
    check(is_array($rows) && count($rows) === 2, 'getWordsByGroupId returns both languages', $rows);
    $langs = array_map(fn($r) => trim($r->lang), $rows);
    sort($langs);
    check($langs === ['EN', 'HU'] && $rows[0]->id === $id && $rows[1]->id === $id, 'the rows of the expression', $rows);
    $english = $client->getWordsByGroupId($gid, 'EN');
    check(is_array($english) && count($english) === 1 && $english[0]->value === "php word changed $tag",
          'getWordsByGroupId filters by language', $english);

    $empty = $client->addGroup("PHP empty group $tag");
    $none = $client->getWordsByGroupId($empty->id, '');
    check(is_array($none) && count($none) === 0, 'a group without expressions gives an empty array', $none);

    check($client->deleteWord($id, 'HU') === true, 'deleteWord returns true for a deleted row');
    check($client->deleteWord($id, 'HU') === false, 'deleteWord returns false when no row matches');
    check($client->getWordById($id, 'EN') !== null, 'the other language stays');
    check($client->deleteWord($id, 'EN') === true, 'deleteWord removes the second language');
} catch (SoapFault $fault) {
    check(false, 'no SOAP fault', $fault->getMessage());
}
echo "ALL OK\n";
