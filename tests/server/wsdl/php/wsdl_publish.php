<?php
// Calls the publisher's own interface IWSDLPublish through PHP's SOAP
// extension, with the WSDL document that the server publishes for it.
// Prints "ok - ..." per check and "ALL OK"; exits with 1 at the first failure.
//   php wsdl_publish.php http://127.0.0.1:PORT/cgi-bin/glossixServer.cgi

function check($condition, $what, $got = null) {
    if (!$condition) {
        echo "not ok - $what\n";
        if (func_num_args() > 2) echo "  got: " . var_export($got, true) . "\n";
        exit(1);
    }
    echo "ok - $what\n";
}

$base = $argv[1] ?? '';
check($base !== '', 'server address given');

try {
    $client = new SoapClient("$base/wsdl/IWSDLPublish", [
        'cache_wsdl' => WSDL_CACHE_NONE,
        'exceptions' => true,
        'connection_timeout' => 10,
    ]);
    check(count($client->__getFunctions()) === 4, 'four functions', $client->__getFunctions());

    $portTypes = $client->GetPortTypeList();
    check($portTypes === ['InquireSoap', 'IWSDLPublish', 'IGlossixService'], 'GetPortTypeList in registry order',
          $portTypes);

    $wsdl = $client->GetWSDLForPortType('iglossixservice');
    check(is_string($wsdl) && str_starts_with($wsdl, '<?xml'), 'GetWSDLForPortType returns a document', $wsdl);
    // PHP's SOAP extension comes without a DOM, so the documents are read by pattern.
    check(preg_match('/<definitions [^>]*>/', $wsdl, $m) === 1 && !str_contains($m[0], 'targetNamespace'),
          'the document has no target namespace', $wsdl);
    check(!str_contains($wsdl, '<port '), 'its service has no port', $wsdl);
    check(preg_match_all('/<message name="/', $wsdl) === 16, 'sixteen messages', $wsdl);
    check($client->GetWSDLForPortType('INoSuchPortType') === '', 'an unknown port type gives an empty text');

    $typeSystems = $client->GetTypeSystemsList();
    check(is_array($typeSystems) && in_array('urn:GlossixServiceIntf', $typeSystems, true) &&
          count($typeSystems) === count(array_unique($typeSystems)), 'GetTypeSystemsList names each namespace once',
          $typeSystems);

    $xsd = $client->GetXSDForTypeSystem('urn:GlossixServiceIntf');
    check(is_string($xsd) && preg_match('/<xs:schema [^>]*targetNamespace="urn:GlossixServiceIntf"/', $xsd) === 1,
          'GetXSDForTypeSystem returns a schema of that namespace', $xsd);
    preg_match_all('/<xs:complexType name="([^"]*)"/', $xsd, $m);
    $names = $m[1];
    sort($names);
    check($names === ['TArrayOfExpression', 'TArrayOfGroup', 'TExpression', 'TGroup'], 'the four contract types',
          $xsd);
    check($client->GetXSDForTypeSystem('urn:nothing-here') === '', 'an unknown namespace gives an empty text');
} catch (SoapFault $fault) {
    check(false, 'no SOAP fault', $fault->getMessage());
}
echo "ALL OK\n";
