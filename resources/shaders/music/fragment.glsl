#version 410 core

// The fill colour, with a one-pixel edge tinted towards the edge colour by
// its alpha (notes get a dark outline, stripes none); nothing outside the
// view's rows uVerticalLimits; everything faded by uTransparency.
in vec4 vColor;
in vec4 vEdgeColor;
in vec2 vLocal;
flat in vec2 vSize;
in vec2 vPixel;

uniform float uTransparency;
// (top, bottom) of the view in window pixels.
uniform vec2 uVerticalLimits;

out vec4 outColor;

void main()
{
	if (vPixel.y < uVerticalLimits.x || vPixel.y > uVerticalLimits.y)
		discard;
	bool onEdge = vSize.x > 2.0 && vSize.y > 2.0
	           && (vLocal.x < 1.0 || vLocal.y < 1.0 || vLocal.x > vSize.x - 1.0 || vLocal.y > vSize.y - 1.0);
	vec3 rgb = onEdge ? mix(vColor.rgb, vEdgeColor.rgb, vEdgeColor.a) : vColor.rgb;
	outColor = vec4(rgb, vColor.a * uTransparency);
}
