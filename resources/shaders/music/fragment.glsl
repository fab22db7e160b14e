#version 410 core

// The fill colour, with a one-pixel edge in the edge colour (notes get a
// dark outline, stripes none), faded by uTransparency (all worked out per
// rectangle by the geometry stage).
in vec2 vLocal;
flat in vec2 vSize;
flat in vec3 vFill;
flat in vec3 vEdge;
flat in float vAlpha;

out vec4 outColor;

void main()
{
	bool onEdge = any(lessThan(vLocal, vec2(1.0))) || any(greaterThan(vLocal, vSize - vec2(1.0)));
	outColor = vec4(onEdge ? vEdge : vFill, vAlpha);
}
